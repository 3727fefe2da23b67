// When a real host must wake up for the show. Between wake-ups the show does not run:
// everything that fell due meanwhile runs in one go when the host wakes, which is as good
// as running it on time as long as nothing could have seen the difference. Three things
// can: the picture (the next frame on the refresh grid), the sound (the audio needs each
// next tone shortly before it starts) and the keyboard (a key must reach the show at
// once). Pure arithmetic, so it can be checked without a window.
#pragma once

#include <cstdint>

#include "platform/model/clock_lineup.h"
#include "platform/model/cost_model.h"
#include "platform/model/tone_timeline.h"
#include "platform/model/wall_time.h"

namespace vurn {

// The first point of the refresh grid (grid + k * period, k a whole number, possibly
// negative) at or after `t`.
WallTime FrameAtOrAfter(WallTime grid, std::int64_t period, WallTime t);

// The show time from which the show must run on time for its tones, given that it
// stands at `now`: a tone still sounding may be followed by the next as soon as less
// than two units of it remain (the waiting rule), and that next tone must reach the
// audio before its start. Nothing (a time far in the future) while the speaker is quiet.
ShowTime ToneNeed(const ToneTimeline& tones, ShowTime now);

struct WakeInputs {
  WallTime due;          // when the show's next step is due on the wall clock
  WallTime frameGrid;    // a point of the refresh grid (the next frame allowed)
  std::int64_t period;   // the refresh period
  WallTime toneNeed;     // ToneNeed on the wall clock
  bool keyWaiting;       // a key is waiting for the show (queued or held)
  bool unshown = false;  // something drawn already is not on the screen yet
};

// When to wake up: never before the show's next step is due; at once then if a key
// waits; else at the first frame from then or when the tones need it, whichever is
// first. What is drawn already goes out on the next frame allowed (frameGrid) even
// when the step is due later: a wake-up for the tones can end a batch just before a
// frame, and the picture must not wait a refresh longer for the show's next step.
WallTime NextWake(const WakeInputs& in);

}  // namespace vurn
