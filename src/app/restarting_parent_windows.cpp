// The watching parent on Windows, where there is no fork(): the program starts itself
// again as the show's child, with the same command line, and tells the child that it
// is one (and whether it starts locked, whether it is a restart, and which inherited
// pipe takes its lock reports) through an environment variable. The same restart
// policy as on Linux decides what comes after the child's end.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/restart_policy.h"
#include "app/restarting_parent.h"

namespace vurn::app {
namespace {

// "LOCKED AGAIN HANDLE": 0 or 1, 0 or 1, and the pipe's handle as a number.
constexpr wchar_t kChildVariable[] = L"VURN_SHOW_CHILD";

volatile LONG stopAsked = 0;

// Ctrl+C, Ctrl+Break and closing the console reach every program on the console, the
// show among them, which ends on its own (Ctrl+C as SIGINT; a closed console ends it
// with the rest). The parent only has to know that the end is wanted.
BOOL WINAPI OnConsoleEvent(DWORD) {
  InterlockedExchange(&stopAsked, 1);
  return TRUE;
}

std::int64_t SteadyNow() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<std::int64_t>(static_cast<double>(count.QuadPart) * 1e9 /
                                   static_cast<double>(frequency.QuadPart));
}

// Reads the lock reports that have come without waiting; see the Linux parent.
void ReadReports(HANDLE pipe, bool& locked, bool& heard) {
  for (;;) {
    DWORD waiting = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0) return;
    char buf[256];
    DWORD n = 0;
    if (!ReadFile(pipe, buf, sizeof buf, &n, nullptr) || n == 0) return;
    heard = true;
    for (DWORD i = 0; i < n; ++i) {
      if (buf[i] == '1') locked = true;
      if (buf[i] == '0') locked = false;
    }
  }
}

// When this process is the show's child: runs the show and gives its status.
bool RunAsChild(const std::function<int(bool, int, bool)>& show, int& status) {
  wchar_t value[64];
  const DWORD length = GetEnvironmentVariableW(kChildVariable, value, 64);
  if (length == 0 || length >= 64) return false;
  SetEnvironmentVariableW(kChildVariable, nullptr);  // for nothing the show starts
  int locked = 0, again = 0;
  unsigned long long handle = 0;
  if (swscanf(value, L"%d %d %llu", &locked, &again, &handle) != 3) return false;
  const int lockFd = _open_osfhandle(static_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  status = show(locked != 0, lockFd, again != 0);
  std::fflush(nullptr);
  return true;
}

// The job every child goes into: when the parent ends, however it ends, Windows ends
// the show with it (nobody would be there to bring it back).
HANDLE MakeJob() {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  return job;
}

}  // namespace

int RunRestarting(bool startLocked,
                  const std::function<int(bool locked, int lockFd, bool again)>& show) {
  int childStatus = 0;
  if (RunAsChild(show, childStatus)) return childStatus;

  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  const HANDLE job = MakeJob();
  RestartPolicy policy;
  bool locked = startLocked;
  for (bool again = false;; again = true) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
      std::fprintf(stderr, "vurn: cannot make a pipe (error %lu)\n", GetLastError());
      return 1;
    }
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);  // the child gets the write end only
    const std::wstring value = std::to_wstring(locked ? 1 : 0) + L" " +
                               std::to_wstring(again ? 1 : 0) + L" " +
                               std::to_wstring(reinterpret_cast<uintptr_t>(writeEnd));
    SetEnvironmentVariableW(kChildVariable, value.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    std::wstring commandLine = GetCommandLineW();
    // Suspended until it is in the job, so that not even its first instant is outside.
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE,
                                        CREATE_SUSPENDED, nullptr, nullptr, &startup, &child);
    SetEnvironmentVariableW(kChildVariable, nullptr);
    CloseHandle(writeEnd);
    if (!started) {
      std::fprintf(stderr, "vurn: cannot start the show (error %lu)\n", GetLastError());
      CloseHandle(readEnd);
      return 1;
    }
    if (job != nullptr) AssignProcessToJobObject(job, child.hProcess);
    ResumeThread(child.hThread);
    CloseHandle(child.hThread);

    bool heard = false;
    while (WaitForSingleObject(child.hProcess, 100) == WAIT_TIMEOUT) {
      ReadReports(readEnd, locked, heard);
    }
    ReadReports(readEnd, locked, heard);
    CloseHandle(readEnd);
    DWORD code = 1;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hProcess);

    // Windows has no signals: a crash is an exception's code as the exit status, and a
    // program ended from outside has whatever status the one who ended it chose.
    ShowEnd end;
    end.code = static_cast<int>(code);
    const bool wasLocked = locked && heard;
    const RestartPolicy::Decision d = policy.OnEnd(
        end, wasLocked, InterlockedCompareExchange(&stopAsked, 0, 0) != 0, SteadyNow());
    switch (d.action) {
      case RestartPolicy::Action::Exit: return d.status;
      case RestartPolicy::Action::GiveUp:
        std::fprintf(
            stderr,
            "vurn: the locked show stopped %d times within a minute; not starting it again\n",
            RestartPolicy::kMaxRestarts + 1);
        return d.status;
      case RestartPolicy::Action::Restart:
        std::fprintf(stderr,
                     "vurn: the locked show stopped (status %lu); starting it again, locked\n",
                     static_cast<unsigned long>(code));
        locked = true;
        break;
    }
  }
}

}  // namespace vurn::app
