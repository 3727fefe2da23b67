// Ends a Windows process from outside, for the tests of the watching parent:
//   end_process PID STATUS   as Task Manager's "End task" does (status 1), with an exit
//                            status of one's choosing (wine's own taskkill ends a process
//                            with status 0, which is how a show ends when it means to)
//   end_process PID crash    by an access violation inside it: a thread of its own that
//                            starts at an address where nothing is, as a bad pointer
//                            would make it; the process ends as a crash does
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: end_process PID STATUS|crash\n");
    return 2;
  }
  const DWORD pid = std::strtoul(argv[1], nullptr, 0);
  const bool crash = std::strcmp(argv[2], "crash") == 0;
  const DWORD rights = crash ? PROCESS_CREATE_THREAD | PROCESS_QUERY_INFORMATION |
                                   PROCESS_VM_OPERATION | PROCESS_VM_WRITE | PROCESS_VM_READ |
                                   SYNCHRONIZE
                             : PROCESS_TERMINATE | SYNCHRONIZE;
  HANDLE process = OpenProcess(rights, FALSE, pid);
  bool done = false;
  if (process != nullptr && crash) {
    // Address 16: never mapped in any process, so the thread's first instruction faults.
    HANDLE thread = CreateRemoteThread(process, nullptr, 0,
                                       reinterpret_cast<LPTHREAD_START_ROUTINE>(16), nullptr, 0,
                                       nullptr);
    done = thread != nullptr;
    if (thread != nullptr) CloseHandle(thread);
  } else if (process != nullptr) {
    done = TerminateProcess(process, static_cast<UINT>(std::strtoul(argv[2], nullptr, 0))) != 0;
  }
  if (!done) {
    std::fprintf(stderr, "end_process: cannot end process %lu (error %lu)\n",
                 static_cast<unsigned long>(pid), GetLastError());
    return 1;
  }
  WaitForSingleObject(process, 10000);
  CloseHandle(process);
  return 0;
}
