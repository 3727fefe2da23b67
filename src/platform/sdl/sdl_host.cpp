#include "platform/sdl/sdl_host.h"

#include <algorithm>
#include <limits>

#include <unistd.h>

#include "platform/model/host_messages.h"
#include "platform/model/key_repeat.h"
#include "platform/model/key_text.h"
#include "platform/model/machine.h"
#include "platform/model/wake_plan.h"
#include "platform/os/stop_signals.h"
#include "platform/sdl/wall_clock.h"

namespace vurn::sdl {
namespace {

constexpr std::int64_t kMs = 1'000'000;
// While the show is behind (it runs without sleeping), events and frames still get
// their turn this often.
constexpr std::int64_t kChoresEvery = 2 * kMs;
// No single wait is longer, so a signal or a close request is seen soon even while the
// show sleeps for a second with nothing to draw, and the desktop lock (whose own X
// connection does not wake this thread) answers a window pushed over the show in time.
// Only a still show meets it: a running one wakes for every frame anyway.
constexpr std::int64_t kLongestWait = 20 * kMs;

constexpr ShowTime kNever = std::numeric_limits<ShowTime>::max();
constexpr WallTime kNeverOnTheWall{std::numeric_limits<std::int64_t>::max()};

}  // namespace

SdlHost::SdlHost(ShowWindows& windows, AudioOutput* audio)
    : windows_(windows),
      audio_(audio),
      lock_(OpenDesktopLock(windows)),
      refreshPeriod_(windows.RefreshPeriod()) {}

// The show runs in batches: the host lets it run up to where the wall clock stood when
// the host last woke (horizon_) without looking at the clock, then sleeps until the next
// moment anyone could tell the difference (wake_plan.h). Most charges end right here.
void SdlHost::TimePassed(Machine& m) {
  const ShowTime show = m.clock.Now();
  if (!held_.Empty()) held_.ReleaseUpTo(show, m.keys);
  if (show <= horizon_) return;
  WallTime now = WallNow();
  if (!lineup_) lineup_.emplace(show, now);
  lineup_->SleepFor(show, now);  // re-bases when the show is far behind
  // The batch is done: its frame goes out now, on time.
  if (now >= nextChores_ || now >= nextFrame_) Chores(m, now);
  for (;;) {
    const WallTime due = lineup_->DueAt(show);
    if (due - now < ClockLineup::kMinSleep) {
      // Due, or so nearly that a sleep is not worth it: run on up to the wall clock,
      // or from where the show stands if the sleep overran by more than a frame (the
      // process was stopped, the machine starved it, the clock jumped).
      horizon_ = lineup_->RunUpTo(show, now);
      return;
    }
    const ShowTime toneNeed = ToneNeed(m.tones, show);
    now = SleepUntil(m,
                     NextWake({due, nextFrame_, refreshPeriod_,
                               toneNeed == kNever ? kNeverOnTheWall : lineup_->DueAt(toneNeed),
                               m.keys.Size() > 0 || !held_.Empty(), windows_.Changed(m.screen)}),
                     now, show);
    // Woken before the show's step is due (a key, a frame of what is drawn already):
    // the frame and the lock now; otherwise they wait for the batch, which comes first.
    // The events are taken already.
    if (lineup_->DueAt(show) - now >= ClockLineup::kMinSleep) Chores(m, now);
  }
}

void SdlHost::BeforePoll(Machine& m, std::uint64_t) {
  const ShowTime show = m.clock.Now();
  if (!held_.Empty()) held_.ReleaseUpTo(show, m.keys);
  // A show that polls without spending show time never comes to TimePassed; the events
  // must get their turn all the same.
  if (show == lastPollShow_) {
    const WallTime now = WallNow();
    // Far behind is a stall here too: keys read now must reach the show now.
    if (lineup_) lineup_->SleepFor(show, now);
    if (now >= nextChores_) Chores(m, now);
  }
  lastPollShow_ = show;
}

ShowTime SdlHost::WaitForKeyDown(Machine& m, ShowTime until) {
  const ShowTime from = m.clock.Now();
  WallTime now = WallNow();
  if (!lineup_) lineup_.emplace(from, now);
  lineup_->SleepFor(from, now);  // re-bases first when the show is far behind
  Chores(m, now);
  // Keys that went down before the wait began do not end it: they are the show's now.
  held_.ReleaseUpTo(from, m.keys);
  // A key that goes down from here on ends it, even while the show is a step ahead of
  // the wall clock.
  keysNotBefore_ = from;
  ShowTime end = until;
  for (;;) {
    if (const auto key = held_.FirstKeyDown(); key && *key <= until) {
      end = std::max(*key, from);
      break;
    }
    const WallTime due = lineup_->DueAt(until);
    if (due - now < ClockLineup::kMinSleep) break;
    // Nothing is drawn while the show waits: only a frame of what it drew before.
    WallTime wake = std::min(due, now + kLongestWait);
    if (windows_.Changed(m.screen)) wake = std::min(wake, std::max(nextFrame_, now));
    // A stall that outlasts the wait ends it where it was due to end.
    now = SleepUntil(m, wake, now, until);
    Chores(m, now);
  }
  keysNotBefore_ = 0;
  held_.ReleaseUpTo(end, m.keys);  // the key that ended it stays queued
  horizon_ = std::max(horizon_, lineup_->RunUpTo(end, now));
  return end;
}

void SdlHost::ToneQueued(const Tone& tone) {
  if (audio_ != nullptr) audio_->Queue(tone, lineup_ ? lineup_->DueAt(tone.start) : WallNow());
}

WallTime SdlHost::SleepUntil(Machine& m, WallTime wake, WallTime now, ShowTime stands) {
  wake = std::min(wake, now + kLongestWait);
  if (wake <= now) return now;
  // Whole milliseconds, rounded up: waking a little late costs nothing, waking a little
  // early costs a second wake-up.
  const auto ms = static_cast<int>((wake - now + kMs - 1) / kMs);
  SDL_Event e;
  const bool event = SDL_WaitEventTimeout(&e, ms) != 0;
  now = WallNow();
  // A sleep that overran by more than a frame was a stall: the show goes on from where
  // it stood, and a key pressed meanwhile reaches it now, not as far ahead as the stall
  // was long.
  lineup_->SleepFor(stands, now);
  if (event) TakeEvents(m, &e);
  return now;
}

void SdlHost::Chores(Machine& m, WallTime now) {
  nextChores_ = now + kChoresEvery;
  TakeEvents(m, nullptr);
  lock_->Service();
  if (os::StopSignal() != 0) throw HostStop{os::StopStatus()};
  if (closeRequested_) {
    closeRequested_ = false;
    // Kid-Secure mode: a child's click on the close button, or a desktop shortcut that
    // asks the window to close, does nothing.
    if (!m.kidSecureLock) throw HostStop{0};
  }
  // A monitor came or went: the lock must hold over the windows there are now, and
  // lets go of a window that is gone before that window closes.
  if (windows_.Follow() && locked_) lock_->WindowsChanged();
  windows_.CloseRetired();
  if (m.kidSecureLock != locked_) {
    // The watching parent hears of it first: a crash while taking the lock is a crash
    // while locked.
    if (lockFd_ >= 0) {
      const char state = m.kidSecureLock ? '1' : '0';
      [[maybe_unused]] const ssize_t n = write(lockFd_, &state, 1);
    }
    ApplyLock(m.kidSecureLock);
  }
  if (now >= nextFrame_ && windows_.Changed(m.screen)) {
    if (!windows_.Present(m.screen)) {
      TellHostMessage("cannot show the picture: " + windows_.Error());
      throw HostStop{1};
    }
    // On the refresh grid; after a stall, a new grid from now.
    nextFrame_ =
        nextFrame_ + refreshPeriod_ > now ? nextFrame_ + refreshPeriod_ : now + refreshPeriod_;
  }
}

// Keys that came in together go down together, at the moment the host took them: what
// the host knows of when each went down. Stamped one by one as they are handled, a
// burst that arrived at once would be spread over the show time the handling took, and
// a show polling in between would take in more of it than its queue holds at once.
// Taken one at a time (the event that ended a sleep now, the rest at the next chores)
// the show could read the first before the others came in, just the same.
void SdlHost::TakeEvents(Machine& m, const SDL_Event* first) {
  batchAt_ = lineup_ ? lineup_->ShowAt(WallNow()) : 0;
  if (first != nullptr) Handle(m, *first);
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) Handle(m, e);
  HoldForTheShow(keyboard_.EndOfBatch());
  batchAt_.reset();
}

void SdlHost::Handle(Machine& m, const SDL_Event& e) {
  windows_.OnEvent(e);
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      if (e.type == SDL_KEYDOWN &&
          !KeyDownCounts(e.key.repeat != 0, e.key.keysym.sym == SDLK_ESCAPE, m.kidSecureLock)) {
        break;
      }
      if (locked_ && e.type == SDL_KEYDOWN) lock_->KeyReached();
      HoldForTheShow(keyboard_.OnEvent(e));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_FINGERDOWN:
      if (pointerPresses_ && IsPointerPress(e)) {
        // A key waiting for its text gets none now (as with any other event between),
        // so it keeps its place before the press.
        HoldForTheShow(keyboard_.EndOfBatch());
        HoldForTheShow({{PointerPressKey()}, true});
      }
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
        case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
        default: break;
      }
      break;
    case SDL_QUIT: closeRequested_ = true; break;
    default: break;
  }
}

void SdlHost::HoldForTheShow(KeyboardReader::Result r) {
  // The show time the wall clock stands at: where the key went down in the show.
  const ShowTime at =
      std::max(batchAt_ ? *batchAt_ : lineup_ ? lineup_->ShowAt(WallNow()) : 0, keysNotBefore_);
  for (std::string& key : r.keys) {
    held_.Hold(at, std::move(key), r.wentDown);
    r.wentDown = false;  // told once, with its first text
  }
  if (r.wentDown) held_.Hold(at, "", true);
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
