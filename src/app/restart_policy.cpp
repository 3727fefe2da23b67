#include "app/restart_policy.h"

namespace vurn::app {

int StatusOf(ShowEnd end) { return end.bySignal ? 128 + end.code : end.code; }

RestartPolicy::Decision RestartPolicy::OnEnd(ShowEnd end, bool locked, bool stopAsked,
                                             std::int64_t now) {
  // Status 0 is the farewell, or the show's own answer to SIGINT or SIGTERM, whoever sent
  // them: an end somebody meant.
  const bool meant = stopAsked || (!end.bySignal && end.code == 0);
  if (meant || !locked) return {Action::Exit, StatusOf(end)};
  while (!restarts_.empty() && now - restarts_.front() >= kPeriod) restarts_.pop_front();
  if (static_cast<int>(restarts_.size()) >= kMaxRestarts) return {Action::GiveUp, 1};
  restarts_.push_back(now);
  return {Action::Restart, 0};
}

}  // namespace vurn::app
