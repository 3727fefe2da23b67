// The real host: the show on an SDL window, its tones on the sound card, keys from the
// keyboard, and show time lined up with the wall clock. Thin by design: everything the
// simulator would need too lives in the model.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/model/clock_lineup.h"
#include "platform/model/held_keys.h"
#include "platform/model/host.h"
#include "platform/sdl/audio_output.h"
#include "platform/sdl/desktop_lock.h"
#include "platform/sdl/key_mapping.h"
#include "platform/sdl/show_windows.h"

namespace vurn::sdl {

class SdlHost : public Host {
 public:
  // `audio` may be null (muted, or no device).
  SdlHost(ShowWindows& windows, AudioOutput* audio);

  // Each change of the lock is written to `fd` as one byte, '1' or '0' (-1: nowhere).
  void ReportLockTo(int fd) { lockFd_ = fd; }
  // Whether a press of a mouse button or a finger plays as a key (the default), or the
  // keyboard alone does.
  void TakePointerPresses(bool on) { pointerPresses_ = on; }

  void TimePassed(Machine& m) override;
  void BeforePoll(Machine& m, std::uint64_t poll) override;
  ShowTime WaitForKeyDown(Machine& m, ShowTime until) override;
  void ToneQueued(const Tone& tone) override;

 private:
  // Sleeps until wall time `wake` (at most kLongestWait from `now`) or the next event,
  // whichever comes first, and takes the events there are then. Returns the wall time it woke at,
  // the lineup re-based first if the show, standing at `stands`, fell far behind.
  WallTime SleepUntil(Machine& m, WallTime wake, WallTime now, ShowTime stands);
  // Keeps what a keyboard event gave until the show gets to the time it came at.
  void HoldForTheShow(KeyboardReader::Result r);
  // Events, the lock, a frame if one is due. Throws HostStop when the program must end.
  void Chores(Machine& m, WallTime now);
  // Handles `first` (when not null) and every event SDL has waiting, as one batch.
  void TakeEvents(Machine& m, const SDL_Event* first);
  void Handle(Machine& m, const SDL_Event& e);
  // Takes or releases the lock when Kid-Secure mode has begun or ended.
  void ApplyLock(bool on);

  ShowWindows& windows_;
  AudioOutput* audio_;
  std::optional<ClockLineup> lineup_;  // lined up at the first charge
  KeyboardReader keyboard_;
  std::unique_ptr<DesktopLock> lock_;
  std::int64_t refreshPeriod_;
  WallTime nextFrame_;
  WallTime nextChores_;
  // The show may run up to here without the host looking at the clock: where the wall
  // clock stood when the host last woke.
  ShowTime horizon_ = -1;
  ShowTime lastPollShow_ = -1;
  HeldKeys held_;
  ShowTime keysNotBefore_ = 0;  // during a timed wait: its start
  std::optional<ShowTime> batchAt_;  // while TakeEvents runs: when its keys went down
  bool closeRequested_ = false;
  bool locked_ = false;
  bool pointerPresses_ = true;
  int lockFd_ = -1;
};

}  // namespace vurn::sdl
