#include "app/restart_policy.h"

#include <algorithm>

namespace vurn::app {
namespace {

// The show's own answer to a stop signal (os/stop_signals.h): 128 plus SIGHUP, SIGINT
// or SIGTERM.
bool StoppedBySignal(ShowEnd end) {
  return !end.bySignal && (end.code == 128 + 1 || end.code == 128 + 2 || end.code == 128 + 15);
}

}  // namespace

int StatusOf(ShowEnd end) { return end.bySignal ? 128 + end.code : end.code; }

RestartPolicy::Decision RestartPolicy::OnEnd(ShowEnd end, bool locked, bool stopAsked,
                                             std::int64_t nowNanos) {
  // Status 0 is the farewell; the show's answer to SIGINT, SIGTERM or SIGHUP, whoever sent
  // them, is an end somebody meant too.
  const bool meant = stopAsked || (!end.bySignal && end.code == 0) || StoppedBySignal(end);
  if (meant || !locked) return {Action::Exit, StatusOf(end)};
  while (!restartsNanos_.empty() && nowNanos - restartsNanos_.front() >= kPeriodNanos)
    restartsNanos_.pop_front();
  if (static_cast<int>(restartsNanos_.size()) >= kMaxRestarts) return {Action::GiveUp, 1};
  restartsNanos_.push_back(nowNanos);
  return {Action::Restart, 0};
}

std::optional<std::int64_t> RestartPolicy::RetryAfterNanos(int failures, std::int64_t firstNanos,
                                                           std::int64_t nowNanos) {
  if (nowNanos - firstNanos >= kPeriodNanos) return std::nullopt;
  std::int64_t wait = kFirstRetryNanos;
  for (int i = 1; i < failures && wait < kLongestRetryNanos; ++i) wait *= 2;
  return std::min(wait, kLongestRetryNanos);
}

}  // namespace vurn::app
