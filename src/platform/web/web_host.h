// The browser host: the show on a canvas, its tones in an AudioWorklet, keys from the
// page's keyboard events, and show time lined up with performance.now().
//
// The show runs on the page's main thread and sleeps inside its own call stack
// (Asyncify): while it sleeps the browser runs the page, which hands keys in, draws
// each frame on the canvas when it is due and feeds the audio thread. Thin by design: everything
// the simulator would need too lives in the model.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/model/clock_lineup.h"
#include "platform/model/host.h"
#include "platform/model/wall_time.h"
#include "platform/web/web_frame.h"

namespace vurn::web {

// The page's monotonic clock, performance.now(), in nanoseconds.
WallTime WallNow();

class WebHost : public Host {
 public:
  // With a `script` host, keys and stops also come as that host says: the test
  // interface passes the simulator's, which plays its scripted keys. `tracing` sends
  // the trace lines to the page.
  WebHost(bool tracing, Host* script);

  void TimePassed(Machine& m) override;
  void BeforePoll(Machine& m, std::uint64_t poll) override;
  ShowTime WaitForKeyDown(Machine& m, ShowTime until) override;
  void ToneQueued(const Tone& tone) override;

  // A keydown from the page, called while the show sleeps. Returns whether it went
  // down (not a repeat): such a key ends a timed wait.
  bool KeyDown(Machine& m, const std::optional<std::string>& text, bool repeat);

  // The page takes the picture's changes for its canvas: the parts to put anew.
  const std::vector<PixelRect>& TakeFrame(Machine& m);
  WebFrame& Frame() { return frame_; }

 private:
  // Sleeps until wall time `until`, giving the page its turn at least once. With
  // stopAtKeyDown, a key going down ends the wait early.
  void Sleep(Machine& m, WallTime until, bool stopAtKeyDown);
  // What the page must hear of before it gets its turn: the lock, a changed picture.
  void TellPage(Machine& m);

  Host* script_;
  std::optional<ClockLineup> lineup_;  // lined up at the first charge
  WebFrame frame_;
  WallTime lastTurn_;
  bool keyWentDown_ = false;
  bool locked_ = false;
};

}  // namespace vurn::web
