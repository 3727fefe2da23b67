#include "platform/sim/sim_host.h"

#include <algorithm>

#include "platform/model/machine.h"

namespace vurn::sim {

SimHost::SimHost(std::vector<ScriptedKey> keys, std::optional<std::uint64_t> stopBeforePoll,
                 std::optional<ShowTime> stopAt)
    : stopBeforePoll_(stopBeforePoll), stopAt_(stopAt) {
  // A long script (a day of keys) is held once: a script of one kind is taken as it
  // is, a mixed one split into exact room, and one already in order is not sorted
  // (sorting takes a buffer of its size).
  const auto atPoll = static_cast<std::size_t>(
      std::count_if(keys.begin(), keys.end(), [](const ScriptedKey& k) { return k.atPoll; }));
  if (atPoll == 0) {
    timeKeys_ = std::move(keys);
  } else if (atPoll == keys.size()) {
    pollKeys_ = std::move(keys);
  } else {
    pollKeys_.reserve(atPoll);
    timeKeys_.reserve(keys.size() - atPoll);
    for (auto& k : keys) (k.atPoll ? pollKeys_ : timeKeys_).push_back(k);
    keys = {};
  }
  const auto byPoll = [](const ScriptedKey& a, const ScriptedKey& b) { return a.poll < b.poll; };
  const auto byTime = [](const ScriptedKey& a, const ScriptedKey& b) { return a.time < b.time; };
  if (!std::is_sorted(pollKeys_.begin(), pollKeys_.end(), byPoll)) {
    std::stable_sort(pollKeys_.begin(), pollKeys_.end(), byPoll);
  }
  if (!std::is_sorted(timeKeys_.begin(), timeKeys_.end(), byTime)) {
    std::stable_sort(timeKeys_.begin(), timeKeys_.end(), byTime);
  }
}

void SimHost::DeliverKeysUpTo(Machine& m, ShowTime now) {
  while (nextTimeKey_ < timeKeys_.size() && timeKeys_[nextTimeKey_].time <= now) {
    m.keys.Push(std::string(timeKeys_[nextTimeKey_].text.View()));  // a modifier has no text: nothing queued
    ++nextTimeKey_;
  }
}

void SimHost::StopIfSignalled() const {
  if (signal_ != nullptr && *signal_ != 0) throw HostStop{128 + *signal_};
}

void SimHost::TimePassed(Machine& m) {
  StopIfSignalled();
  const ShowTime now = m.clock.Now();
  DeliverKeysUpTo(m, now);
  if (timeSink_) timeSink_(m);
  if (stopAt_ && now >= *stopAt_) throw HostStop{0};
}

void SimHost::BeforePoll(Machine& m, std::uint64_t poll) {
  StopIfSignalled();
  if (stopBeforePoll_ && poll > *stopBeforePoll_) throw HostStop{0};
  while (nextPollKey_ < pollKeys_.size() && pollKeys_[nextPollKey_].poll <= poll) {
    if (pollKeys_[nextPollKey_].poll == poll) m.keys.Push(std::string(pollKeys_[nextPollKey_].text.View()));
    ++nextPollKey_;
  }
}

ShowTime SimHost::WaitForKeyDown(Machine& m, ShowTime until) {
  ShowTime end = until;
  // Keys that went down before the wait began do not end it; the next one does.
  if (nextTimeKey_ < timeKeys_.size()) {
    const ShowTime next = timeKeys_[nextTimeKey_].time;
    if (next > m.clock.Now() && next < end) end = next;
  }
  if (stopAt_ && *stopAt_ < end) end = std::max(*stopAt_, m.clock.Now());
  return end;
}

void SimHost::ToneQueued(const Tone& tone) {
  if (toneSink_) toneSink_(tone);
}

}  // namespace vurn::sim
