// The headless host: scripted keys, virtual time, stop rules and the trace.
// Show time is all there is: it never sleeps.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/model/host.h"
#include "platform/sim/scripted_key.h"

namespace vurn::sim {

class SimHost : public Host {
 public:
  SimHost(std::vector<ScriptedKey> keys, std::optional<std::uint64_t> stopBeforePoll,
          std::optional<ShowTime> stopAt);

  void TimePassed(Machine& m) override;
  void BeforePoll(Machine& m, std::uint64_t poll) override;
  ShowTime WaitForKeyDown(Machine& m, ShowTime until) override;
  void ToneQueued(const Tone& tone) override;

  // Called with each tone as it is queued (the WAV writer keeps them).
  void SetToneSink(std::function<void(const Tone&)> sink) { toneSink_ = std::move(sink); }
  // Called whenever show time moves on (the GIF writer takes frames here).
  void SetTimeSink(std::function<void(Machine&)> sink) { timeSink_ = std::move(sink); }
  // Once *signal is non-zero (a signal handler sets it to the signal's number) the run
  // ends at the next step of show time or poll, with status 128 plus that number: a run
  // of days of show time takes long enough to be interrupted.
  void StopOnSignal(const volatile std::sig_atomic_t* signal) { signal_ = signal; }

 private:
  void DeliverKeysUpTo(Machine& m, ShowTime now);
  void StopIfSignalled() const;

  std::vector<ScriptedKey> pollKeys_;  // in poll order
  std::vector<ScriptedKey> timeKeys_;  // in time order
  std::size_t nextPollKey_ = 0, nextTimeKey_ = 0;
  std::optional<std::uint64_t> stopBeforePoll_;
  std::optional<ShowTime> stopAt_;
  std::function<void(const Tone&)> toneSink_;
  std::function<void(Machine&)> timeSink_;
  const volatile std::sig_atomic_t* signal_ = nullptr;
};

}  // namespace vurn::sim
