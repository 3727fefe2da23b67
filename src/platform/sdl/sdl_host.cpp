#include "platform/sdl/sdl_host.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include <unistd.h>

#include "platform/model/key_repeat.h"
#include "platform/model/machine.h"

namespace vurn::sdl {
namespace {

volatile std::sig_atomic_t stopRequested = 0;

constexpr std::int64_t kMs = 1'000'000;
// While the show runs without sleeping (it is behind), events and frames still get
// their turn this often.
constexpr std::int64_t kChoresEvery = 2 * kMs;
// No single wait is longer, so a signal or a close request is seen at once.
constexpr std::int64_t kLongestWait = 20 * kMs;

}  // namespace

void RequestStop() { stopRequested = 1; }

SdlHost::SdlHost(Window& window, AudioOutput* audio, std::ofstream& trace)
    : window_(window),
      audio_(audio),
      trace_(trace),
      lock_(OpenDesktopLock(window.Handle())),
      refreshPeriod_(window.RefreshPeriod()) {}

void SdlHost::TimePassed(Machine& m) {
  const WallTime now = WallNow();
  if (!lineup_) lineup_.emplace(m.clock.Now(), now);
  const std::int64_t sleep = lineup_->SleepFor(m.clock.Now(), now);
  if (sleep > 0) {
    WaitUntil(m, now + sleep, false);
  } else if (now >= nextChores_) {
    Chores(m, now);
  }
}

void SdlHost::BeforePoll(Machine& m, std::uint64_t) {
  const WallTime now = WallNow();
  if (now >= nextChores_) Chores(m, now);
}

ShowTime SdlHost::WaitForKeyDown(Machine& m, ShowTime until) {
  const ShowTime from = m.clock.Now();
  if (!lineup_) lineup_.emplace(from, WallNow());
  // Keys that went down before the wait began do not end it: take them in first.
  Chores(m, WallNow());
  keyWentDown_ = false;
  lineup_->SleepFor(from, WallNow());  // re-bases first when the show is far behind
  WaitUntil(m, lineup_->DueAt(until), true);
  if (!keyWentDown_) return until;
  return std::clamp(lineup_->ShowAt(WallNow()), from, until);
}

void SdlHost::ToneQueued(const Tone& tone) {
  if (audio_ != nullptr) audio_->Queue(tone, lineup_ ? lineup_->DueAt(tone.start) : WallNow());
}

void SdlHost::TraceLine(std::string_view line) {
  // Flushed line by line: the trace is for watching the show as it runs.
  trace_ << line << '\n' << std::flush;
}

void SdlHost::WaitUntil(Machine& m, WallTime until, bool stopAtKeyDown) {
  for (;;) {
    Chores(m, WallNow());
    if (stopAtKeyDown && keyWentDown_) return;
    const WallTime now = WallNow();
    if (now >= until) return;
    WallTime wake = std::min(until, now + kLongestWait);
    if (window_.Changed(m.screen)) wake = std::min(wake, std::max(nextFrame_, now));
    const std::int64_t wait = wake - now;
    if (wait >= kMs) {
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, static_cast<int>(wait / kMs)) != 0) Handle(m, e);
    } else if (wait > 0) {
      std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
    }
  }
}

void SdlHost::Chores(Machine& m, WallTime now) {
  nextChores_ = now + kChoresEvery;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) Handle(m, e);
  TakeKeys(m, keyboard_.EndOfBatch());
  lock_->Service();
  if (stopRequested != 0) throw HostStop{0};
  if (closeRequested_) {
    closeRequested_ = false;
    // Kid-Secure mode: a child's click on the close button, or a desktop shortcut that
    // asks the window to close, does nothing.
    if (!m.kidSecureLock) throw HostStop{0};
  }
  if (m.kidSecureLock != locked_) {
    // The watching parent hears of it first: a crash while taking the lock is a crash
    // while locked.
    if (lockFd_ >= 0) {
      const char state = m.kidSecureLock ? '1' : '0';
      [[maybe_unused]] const ssize_t n = write(lockFd_, &state, 1);
    }
    ApplyLock(m.kidSecureLock);
  }
  if (now >= nextFrame_ && window_.Changed(m.screen)) {
    if (!window_.Present(m.screen)) {
      std::fprintf(stderr, "vurn: cannot show the picture: %s\n", window_.Error().c_str());
      throw HostStop{1};
    }
    // On the refresh grid; after a stall, a new grid from now.
    nextFrame_ = nextFrame_ + refreshPeriod_ > now ? nextFrame_ + refreshPeriod_ : now + refreshPeriod_;
  }
}

void SdlHost::Handle(Machine& m, const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      if (e.type == SDL_KEYDOWN &&
          !KeyDownCounts(e.key.repeat != 0, e.key.keysym.sym == SDLK_ESCAPE, m.kidSecureLock)) {
        break;
      }
      TakeKeys(m, keyboard_.OnEvent(e));
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (locked_) lock_->FocusGained();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Something took the focus (a new window, a notification): the lock asks
          // for it back.
          if (locked_) lock_->FocusLost();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          window_.Invalidate();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          closeRequested_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_QUIT:
      closeRequested_ = true;
      break;
    default:
      break;
  }
}

void SdlHost::TakeKeys(Machine& m, const KeyboardReader::Result& r) {
  for (const std::string& key : r.keys) m.keys.Push(key);  // a full queue drops it
  if (r.wentDown) keyWentDown_ = true;
}

void SdlHost::ApplyLock(bool on) {
  if (on) {
    lock_->Take();
  } else {
    lock_->Release();
  }
  locked_ = on;
}

}  // namespace vurn::sdl
