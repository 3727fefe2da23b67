// When the watching parent starts the show again. A show that ends while locked without
// the three Esc (a crash, its X connection killed, its window destroyed) must not leave
// the desktop open to the child, so it comes back locked at once; but a show that keeps
// dying would only flicker, so after a few restarts a minute the parent gives up.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

namespace vurn::app {

// How one run of the show ended.
struct ShowEnd {
  bool bySignal = false;
  int code = 0;  // the exit status, or the signal's number
};

class RestartPolicy {
 public:
  static constexpr int kMaxRestarts = 5;
  static constexpr std::int64_t kPeriodNanos = 60'000'000'000;  // one minute
  // A start that fails for now (no process to be had: fork's EAGAIN) is tried again,
  // first after this long, then after twice as long each time, at most kLongestRetryNanos
  // apart, for one period.
  static constexpr std::int64_t kFirstRetryNanos = 10'000'000;     // 10 ms
  static constexpr std::int64_t kLongestRetryNanos = 1'000'000'000;  // 1 s

  enum class Action { Restart, Exit, GiveUp };
  struct Decision {
    Action action;
    int status;  // the parent's exit status, for Exit and GiveUp
  };

  // `locked`: the show's last word on its lock. `stopAsked`: the parent was told to stop
  // (SIGINT, SIGTERM, SIGHUP) and passed it on. `nowNanos`: a monotonic clock.
  Decision OnEnd(ShowEnd end, bool locked, bool stopAsked, std::int64_t nowNanos);

  // After the `failures`-th start in a row that failed for now (from 1), the first of
  // them at `firstNanos`: how long to wait before the next try, or nothing when the
  // tries have gone on for a period and the parent gives up.
  static std::optional<std::int64_t> RetryAfterNanos(int failures, std::int64_t firstNanos,
                                                     std::int64_t nowNanos);

 private:
  std::deque<std::int64_t> restartsNanos_;  // when the restarts of the last period were
};

// The status a shell reports for such an end: the exit status, or 128 plus the signal.
int StatusOf(ShowEnd end);

}  // namespace vurn::app
