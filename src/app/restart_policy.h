// When the watching parent starts the show again. A show that ends while locked without
// the three Esc (a crash, its X connection killed, its window destroyed) must not leave
// the desktop open to the child, so it comes back locked at once; but a show that keeps
// dying would only flicker, so after a few restarts a minute the parent gives up.
#pragma once

#include <cstdint>
#include <deque>

namespace vurn::app {

// How one run of the show ended.
struct ShowEnd {
  bool bySignal = false;
  int code = 0;  // the exit status, or the signal's number
};

class RestartPolicy {
 public:
  static constexpr int kMaxRestarts = 5;
  static constexpr std::int64_t kPeriod = 60'000'000'000;  // nanoseconds: one minute

  enum class Action { Restart, Exit, GiveUp };
  struct Decision {
    Action action;
    int status;  // the parent's exit status, for Exit and GiveUp
  };

  // `locked`: the show's last word on its lock. `stopAsked`: the parent was told to stop
  // (SIGINT, SIGTERM, SIGHUP) and passed it on. `now`: a steady clock, in nanoseconds.
  Decision OnEnd(ShowEnd end, bool locked, bool stopAsked, std::int64_t now);

 private:
  std::deque<std::int64_t> restarts_;  // when the restarts of the last period were
};

// The status a shell reports for such an end: the exit status, or 128 plus the signal.
int StatusOf(ShowEnd end);

}  // namespace vurn::app
