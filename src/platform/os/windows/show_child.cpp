// The show's child on Windows, where there is no fork(): the program starts itself again
// with the same command line, and tells the child that it is one (whether it starts
// locked, whether it is a restart, and which inherited pipe takes its lock reports)
// through an environment variable.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/os/show_child.h"
#include "platform/os/stop_signals.h"

namespace vurn::os {
namespace {

// "LOCKED AGAIN HANDLE": 0 or 1, 0 or 1, and the pipe's handle as a number.
constexpr wchar_t kChildVariable[] = L"VURN_SHOW_CHILD";

// Ctrl+C, Ctrl+Break and closing the console reach every program on the console, the
// show among them, which ends on its own. The parent only has to know that the end is
// wanted.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  NoteStopSignal(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM);
  return TRUE;
}

// The job every child goes into: when the parent ends, however it ends, Windows ends
// the show with it (nobody would be there to bring it back).
HANDLE TheJob() {
  static const HANDLE job = [] {
    HANDLE made = CreateJobObjectW(nullptr, nullptr);
    if (made == nullptr) return made;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(made, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return made;
  }();
  return job;
}

class WindowsChild : public ShowChild {
 public:
  WindowsChild(HANDLE process, HANDLE reports) : process_(process), reports_(reports) {}
  ~WindowsChild() override {
    CloseHandle(reports_);
    CloseHandle(process_);
  }

  bool Wait(std::int64_t longestNanos, std::string& reports) override {
    if (ended_) return true;
    // A pipe cannot be waited on beside a process: the reports are read as they stand,
    // at most this long apart.
    const DWORD most = static_cast<DWORD>(std::min<std::int64_t>(longestNanos / 1'000'000, 100));
    const bool done = WaitForSingleObject(process_, most) != WAIT_TIMEOUT;
    Read(reports);
    if (done) {
      DWORD code = 1;
      GetExitCodeProcess(process_, &code);
      code_ = code;
      ended_ = true;
    }
    return ended_;
  }

  // Windows has no signals: a crash is an exception's code as the exit status, and a
  // program ended from outside has whatever status the one who ended it chose.
  ChildEnd End() const override {
    ChildEnd end;
    end.code = static_cast<int>(code_);
    end.crashed = (code_ & 0xF0000000u) == 0xC0000000u;
    return end;
  }

 private:
  void Read(std::string& reports) {
    for (;;) {
      DWORD waiting = 0;
      if (!PeekNamedPipe(reports_, nullptr, 0, nullptr, &waiting, nullptr) || waiting == 0) return;
      char buf[256];
      DWORD n = 0;
      if (!ReadFile(reports_, buf, sizeof buf, &n, nullptr) || n == 0) return;
      reports.append(buf, n);
    }
  }

  HANDLE process_;
  HANDLE reports_;
  DWORD code_ = 0;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<ShowChild> StartShowChild(bool locked, bool again, const ShowFunction&,
                                          StartFailure& failure) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    failure = {"cannot make a pipe (error " + std::to_string(GetLastError()) + ")", false};
    return nullptr;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);  // the child gets the write end only
  // The show's reports never wait for the parent, as on every system.
  DWORD noWait = PIPE_NOWAIT;
  SetNamedPipeHandleState(writeEnd, &noWait, nullptr, nullptr);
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
  const DWORD reason = GetLastError();
  SetEnvironmentVariableW(kChildVariable, nullptr);
  CloseHandle(writeEnd);
  if (!started) {
    failure = {"cannot start the show (error " + std::to_string(reason) + ")",
               reason == ERROR_NOT_ENOUGH_MEMORY || reason == ERROR_NO_SYSTEM_RESOURCES ||
                   reason == ERROR_COMMITMENT_LIMIT};
    CloseHandle(readEnd);
    return nullptr;
  }
  if (TheJob() != nullptr) AssignProcessToJobObject(TheJob(), child.hProcess);
  ResumeThread(child.hThread);
  CloseHandle(child.hThread);
  return std::make_unique<WindowsChild>(child.hProcess, readEnd);
}

std::optional<int> RunAsShowChild(const ShowFunction& show) {
  wchar_t value[64];
  const DWORD length = GetEnvironmentVariableW(kChildVariable, value, 64);
  if (length == 0 || length >= 64) return std::nullopt;
  SetEnvironmentVariableW(kChildVariable, nullptr);  // for nothing the show starts
  int locked = 0, again = 0;
  unsigned long long handle = 0;
  if (swscanf(value, L"%d %d %llu", &locked, &again, &handle) != 3) return std::nullopt;
  const int lockFd = _open_osfhandle(static_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  const int status = show(locked != 0, lockFd, again != 0);
  std::fflush(nullptr);
  return status;
}

void PassStopSignalsToShow() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

}  // namespace vurn::os
