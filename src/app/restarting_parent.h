// The small parent process that watches the show. It must exist before the lock starts
// (Space may come at any time), so the real program always runs its show in a child;
// the child tells the parent each change of its lock through a pipe, one byte each:
// '1' locked, '0' not.
#pragma once

#include <functional>

namespace vurn::app {

// Runs `show` in a child process and returns the status the program should end with.
// `show(locked, lockFd, again)` starts the show (locked: in Kid-Secure mode from the
// start; again: it is a restart) and returns its exit status; it writes its lock changes
// to lockFd. SIGINT, SIGTERM and
// SIGHUP sent to the parent go on to the show and end it for good.
//
// On Windows (restarting_parent_windows.cpp) the child is the program started again
// with the same command line: RunRestarting returns there the status of `show`, run in
// that child. Ctrl+C and a closed console reach the show as well as the parent, and end
// it for good; the show never outlives the parent (a job object).
int RunRestarting(bool startLocked,
                  const std::function<int(bool locked, int lockFd, bool again)>& show);

}  // namespace vurn::app
