#include "platform/web/web_host.h"

#include <emscripten.h>

#include <algorithm>

#include "platform/model/key_repeat.h"
#include "platform/model/key_text.h"
#include "platform/model/machine.h"
#include "platform/web/web_page.h"

namespace vurn::web {
namespace {

constexpr std::int64_t kMs = 1'000'000;
// Nothing the show draws is seen before the display's next frame, so the show runs on
// until it is a frame ahead of the wall clock and only then sleeps, until it is due
// (when the page puts what it drew): about 60 wake-ups a second rather than one for
// every few milliseconds of show time (each wake-up unwinds and rewinds the show's call
// stack and turns the event loop).
constexpr std::int64_t kMinSleep = 16 * kMs;
// While the show runs without sleeping (it is behind), the page still gets its turn
// this often, so keys, frames and sound go on.
constexpr std::int64_t kTurnEvery = 50 * kMs;
// A timer may end a sleep a little before its end (the page's timers round to whole
// milliseconds): that is the end, not a reason for another sleep of under a millisecond.
constexpr std::int64_t kWokenEarly = 1 * kMs;

}  // namespace

WallTime WallNow() { return WallTime(static_cast<std::int64_t>(emscripten_get_now() * 1e6)); }

WebHost::WebHost(bool tracing, Host* script) : script_(script) {
  if (tracing) {
    SetTraceSink(
        [](std::string_view line) { vurn_page_trace(line.data(), static_cast<int>(line.size())); });
  }
}

void WebHost::TimePassed(Machine& m) {
  if (script_) script_->TimePassed(m);
  const WallTime now = WallNow();
  if (!lineup_) {
    lineup_.emplace(m.clock.Now(), now, kMinSleep);
    lastTurn_ = now;
  }
  const std::int64_t sleep = lineup_->SleepFor(m.clock.Now(), now);
  if (sleep > 0) {
    Sleep(m, now + sleep, false);
  } else if (now - lastTurn_ >= kTurnEvery) {
    Sleep(m, now, false);
  }
}

void WebHost::BeforePoll(Machine& m, std::uint64_t poll) {
  if (script_) script_->BeforePoll(m, poll);
}

ShowTime WebHost::WaitForKeyDown(Machine& m, ShowTime until) {
  // A scripted key going down or a scripted stop ends the wait at its own show time.
  if (script_) until = script_->WaitForKeyDown(m, until);
  const ShowTime from = m.clock.Now();
  if (!lineup_) {
    lineup_.emplace(from, WallNow(), kMinSleep);
    lastTurn_ = WallNow();
  }
  // Keys that went down before the wait began do not end it.
  keyWentDown_ = false;
  lineup_->SleepFor(from, WallNow());  // re-bases first when the show is far behind
  Sleep(m, lineup_->DueAt(until), true);
  if (!keyWentDown_) return until;
  return std::clamp(lineup_->ShowAt(WallNow()), from, until);
}

void WebHost::ToneQueued(const Tone& tone) {
  // The show may be up to a frame ahead of the wall clock: the page sounds a tone that
  // starts a run when it is due, not when it was queued.
  const WallTime due = lineup_ ? lineup_->DueAt(tone.start) : WallNow();
  vurn_page_tone(static_cast<double>(tone.start), tone.units, tone.hz,
                 static_cast<double>(due.Nanos()) / kMs);
}

bool WebHost::KeyDown(Machine& m, const std::optional<std::string>& text, bool repeat) {
  const bool esc = text && *text == std::string(1, kEsc);
  if (text && KeyDownCounts(repeat, esc, m.kidSecureLock))
    m.keys.Push(*text);  // a full queue drops it
  if (!repeat) keyWentDown_ = true;
  return !repeat;
}

const std::vector<PixelRect>& WebHost::TakeFrame(Machine& m) {
  return frame_.Take(m.screen);
}

void WebHost::TellPage(Machine& m) {
  if (m.kidSecureLock != locked_) {
    locked_ = m.kidSecureLock;
    vurn_page_lock(locked_ ? 1 : 0);
  }
  if (frame_.Changed(m.screen)) {
    // The show may be up to a frame ahead of the wall clock: what it drew is shown when
    // it is due, like its tones.
    const WallTime due = lineup_ ? lineup_->DueAt(m.clock.Now()) : WallNow();
    vurn_page_frame(static_cast<double>(due.Nanos()) / kMs);
  }
}

void WebHost::Sleep(Machine& m, WallTime until, bool stopAtKeyDown) {
  do {
    TellPage(m);
    const WallTime now = WallNow();
    vurn_page_sleep(static_cast<double>(std::max<std::int64_t>(until - now, 0)) / kMs,
                    stopAtKeyDown ? 1 : 0);
    lastTurn_ = WallNow();
    if (stopAtKeyDown && keyWentDown_) return;
  } while (WallNow() < until - kWokenEarly);
}

}  // namespace vurn::web
