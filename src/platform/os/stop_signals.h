// The signals that ask a program to stop: SIGINT (Ctrl+C), SIGTERM (kill, a shutdown)
// and SIGHUP (the terminal or the session closed); on Windows Ctrl+C and Ctrl+Break
// (as SIGINT) and SIGTERM. Every program of Vurn ends on one with status 128 plus its
// number (130, 143, 129), the status a shell gives a program that a signal ended,
// whether the program got to stop cleanly or had to end at once.
#pragma once

#include <csignal>
#include <string>

namespace vurn::os {

// From now on the first stop signal is remembered, and the program goes on until it
// looks (StopSignal) or ends at once (EndAtOnce). No system call is restarted after one:
// an open or a write blocked on a pipe or a FIFO returns, so that nothing waits on a
// reader that may never come.
void CatchStopSignals();

// The first stop signal that came; 0 while none has.
int StopSignal();
// 128 plus it: the status to end with.
int StopStatus();
// The same, for a host that looks at it on every step without a call.
const volatile std::sig_atomic_t* StopSignalFlag();

// While one lives, a stop signal ends the process at once with its status, after
// removing the files named by RemoveOnStop; one that came before ends it as it is made.
// For what may block for ever (opening a FIFO nobody reads, writing into a stalled pipe,
// a start-up that hangs on a bus) and whose end would otherwise wait for it. They nest.
class EndAtOnce {
 public:
  EndAtOnce();
  ~EndAtOnce();
  EndAtOnce(const EndAtOnce&) = delete;
  EndAtOnce& operator=(const EndAtOnce&) = delete;
};

// Files that are no more than a part written, removed when a stop signal ends the
// process at once: the temporary files of outputs not whole yet. At most eight at a time
// (false when there is no room, or the path is too long: the file then stays behind).
bool RemoveOnStop(const std::string& path);
void KeepOnStop(const std::string& path);

// For the operating system's own code: notes a stop as its handler would.
void NoteStopSignal(int sig);

}  // namespace vurn::os
