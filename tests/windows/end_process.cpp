// Ends a Windows process from outside with an exit status of one's choosing, as Task
// Manager's "End task" does (status 1), for the tests of the watching parent: wine's own
// taskkill ends a process with status 0, which is how a show ends when it means to.
//   end_process PID STATUS
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: end_process PID STATUS\n");
    return 2;
  }
  const DWORD pid = std::strtoul(argv[1], nullptr, 0);
  const UINT status = static_cast<UINT>(std::strtoul(argv[2], nullptr, 0));
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
  if (process == nullptr || !TerminateProcess(process, status)) {
    std::fprintf(stderr, "end_process: cannot end process %lu (error %lu)\n",
                 static_cast<unsigned long>(pid), GetLastError());
    return 1;
  }
  WaitForSingleObject(process, 10000);
  CloseHandle(process);
  return 0;
}
