// The real host: the show on an SDL window, its tones on the sound card, keys from the
// keyboard, and show time lined up with the wall clock. Thin by design: everything the
// simulator would need too lives in the model.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>

#include "platform/model/clock_lineup.h"
#include "platform/model/host.h"
#include "platform/sdl/audio_output.h"
#include "platform/sdl/desktop_lock.h"
#include "platform/sdl/key_mapping.h"
#include "platform/sdl/window.h"

namespace vurn::sdl {

// Set from a signal handler: the program should end now.
void RequestStop();

class SdlHost : public Host {
 public:
  // `audio` may be null (muted, or no device); `trace` may be closed.
  SdlHost(Window& window, AudioOutput* audio, std::ofstream& trace);

  // Each change of the lock is written to `fd` as one byte, '1' or '0' (-1: nowhere).
  void ReportLockTo(int fd) { lockFd_ = fd; }

  void TimePassed(Machine& m) override;
  void BeforePoll(Machine& m, std::uint64_t poll) override;
  ShowTime WaitForKeyDown(Machine& m, ShowTime until) override;
  void ToneQueued(const Tone& tone) override;
  bool Tracing() const override { return trace_.is_open(); }
  void TraceLine(std::string_view line) override;

 private:
  // Sleeps until wall time `until`, handling events and showing frames meanwhile.
  // With stopAtKeyDown, a key going down ends the wait early.
  void WaitUntil(Machine& m, WallTime until, bool stopAtKeyDown);
  // Events, the lock, a frame if one is due. Throws HostStop when the program must end.
  void Chores(Machine& m, WallTime now);
  void Handle(Machine& m, const SDL_Event& e);
  void TakeKeys(Machine& m, const KeyboardReader::Result& r);
  // Takes or releases the lock when Kid-Secure mode has begun or ended.
  void ApplyLock(bool on);

  Window& window_;
  AudioOutput* audio_;
  std::ofstream& trace_;
  std::optional<ClockLineup> lineup_;  // lined up at the first charge
  KeyboardReader keyboard_;
  std::unique_ptr<DesktopLock> lock_;
  std::int64_t refreshPeriod_;
  WallTime nextFrame_ = 0;
  WallTime nextChores_ = 0;
  bool keyWentDown_ = false;
  bool closeRequested_ = false;
  bool locked_ = false;
  int lockFd_ = -1;
};

}  // namespace vurn::sdl
