// The show's child process, for the parent that watches it (app/restarting_parent.h):
// the one thing of the restart loop that differs between the systems. The child tells
// the parent each change of its lock through a pipe, one byte each, '1' locked and '0'
// not; its end of the pipe never blocks, so a parent that stalls cannot stall the show.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vurn::os {

// How a child ended.
struct ChildEnd {
  bool bySignal = false;  // POSIX: a signal killed it; `code` is its number
  int code = 0;           // the exit status, or the signal's number
  // It did not end by itself: killed by a signal, or (Windows) by an exception, whose
  // code is then its status (0xC0000005 for an access violation).
  bool crashed = false;
};

class ShowChild {
 public:
  virtual ~ShowChild() = default;
  // Waits at most `longestNanos` for a lock report or the child's end, and appends the
  // reports that came to `reports`. True once the child has ended; End() then says how.
  virtual bool Wait(std::int64_t longestNanos, std::string& reports) = 0;
  virtual ChildEnd End() const = 0;
};

// How the child runs the show: show(locked, lockFd, again) gives its exit status; it
// writes its lock reports to lockFd.
using ShowFunction = std::function<int(bool locked, int lockFd, bool again)>;

struct StartFailure {
  std::string error;       // one line: "cannot start the show: REASON"
  bool transient = false;  // worth another try soon (the system is out of processes now)
};

// Starts the show in a child process. POSIX: fork, and the child runs `show`. Windows
// has no fork: the program starts itself again with its own command line, and
// RunAsShowChild in that child finds that it is one; the child goes into a job object,
// so it never outlives the parent. Null on failure, with `failure` filled in.
std::unique_ptr<ShowChild> StartShowChild(bool locked, bool again, const ShowFunction& show,
                                          StartFailure& failure);

// Windows: when this process is a child that StartShowChild started, runs the show and
// gives its status. POSIX: nothing, ever.
std::optional<int> RunAsShowChild(const ShowFunction& show);

// The watching parent's stop signals: each is noted (StopSignal) and passed on to the
// child running then, and one noted before a child starts reaches it as it starts. On
// Windows the console's Ctrl+C reaches the child by itself; the parent only notes it.
void PassStopSignalsToShow();

}  // namespace vurn::os
