// Phases R to T: a horizontal and a vertical line that bounce around the screen in
// climbing colours. R erases behind them over pixel snow, S leaves one long trail, T many
// short bursts.
#include <cstdint>

#include "control/shared_state.h"
#include "control/step_check.h"
#include "phases/bouncing_lines.h"
#include "phases/phases.h"
#include "platform/services.h"

namespace vurn {

using int16 = std::int16_t;

// R: a two-pixel bar each way bounces around, blacking out the row and column it leaves,
// while every step lights one random pixel and blacks out another.
void PhaseR() {
  SetScreenMode(kMode13h);
  int16 dy = 1;
  int16 dx = 1;
  int16 k = 0;
  int16 c = RoundToInt(Random() * 256);
  // The colour comes from the sequence as R found it; everything after from the clock.
  Reseed(ClockSeconds());
  int16 y = RoundToInt(Random() * 200);
  int16 x = RoundToInt(Random() * 320);
  const int16 n = RoundToInt(Random() * 7777);
  for (int16 i = 1; i <= n; ++i) {
    DrawLine(0, y + dy, 320, y + dy, c);
    DrawLine(0, y - dy, 320, y - dy, 0);
    DrawLine(x, 0, x, 200, c);
    DrawLine(x + dx, 0, x + dx, 200, c);
    DrawLine(x - dx, 0, x - dx, 200, 0);
    BusyWait(shared.delayCount);
    // Real coordinates: the display rounds them, so a pixel can land on column 320 or
    // row 200, just off the screen.
    const float px = Random() * 320;
    const float py = Random() * 200;
    const int16 pc = RoundToInt(Random() * 256);
    SetPixel(px, py, pc);
    const float qx = Random() * 320;
    const float qy = Random() * 200;
    SetPixel(qx, qy, 0);
    StepCheck();
    BounceAndMove(y, dy, x, dx, 0);
    if (k >= 22) AdvanceColour(c, 0);
    CountColourTimer(k, 22);
  }
}

// S: a horizontal and a vertical line bounce around and are never erased; their two
// colours climb side by side, four lines per colour.
void PhaseS() {
  SetScreenMode(kMode13h);
  int16 dy = 1;
  int16 dx = 1;
  int16 k = 0;
  int16 c = RoundToInt(Random() * 256);
  int16 c2 = RoundToInt(Random() * 256);
  Reseed(ClockSeconds());
  int16 y = RoundToInt(Random() * 200);
  int16 x = RoundToInt(Random() * 320);
  const int16 n = RoundToInt(Random() * 7777);
  for (int16 i = 1; i <= n; ++i) {
    DrawLine(0, y, 320, y, c);
    StepCheck();  // a key choice here leaves this step's vertical line undrawn
    DrawLine(x, 0, x, 200, c2);
    StepCheck();
    BusyWait(shared.delayCount);
    BounceAndMove(y, dy, x, dx, 1);  // 1, not 0 as in R
    if (k >= 3) {
      // After 256 the colours go on at 17, so 0..16 do not come back in this sweep.
      AdvanceColour(c, 17);
      AdvanceColour(c2, 17);
    }
    CountColourTimer(k, 3);
  }
}

// T: short bursts of the S pattern at random places in fresh colours, a second apart.
void PhaseT() {
  SetScreenMode(kMode13h);
  const int16 m = RoundToInt(Random() * 777);
  for (int16 burst = 1; burst <= m; ++burst) {
    int16 dy = 1;
    int16 dx = 1;
    int16 k = 0;
    // A burst's colours come from the sequence the previous burst's reseed started; its
    // place and length from its own reseed.
    int16 c = RoundToInt(Random() * 256);
    int16 c2 = RoundToInt(Random() * 256);
    Reseed(ClockSeconds());
    int16 y = RoundToInt(Random() * 200);
    int16 x = RoundToInt(Random() * 320);
    const int16 n = RoundToInt(Random() * 27);
    for (int16 i = 1; i <= n; ++i) {
      DrawLine(0, y, 320, y, c);
      StepCheck();
      DrawLine(x, 0, x, 200, c2);
      StepCheck();
      for (int wait = 0; wait < 7; ++wait) BusyWait(shared.delayCount);
      BounceAndMove(y, dy, x, dx, 1);
      if (k >= 3) {
        AdvanceColour(c, 0);  // 0, not 17 as in S
        AdvanceColour(c2, 0);
      }
      CountColourTimer(k, 3);
    }
    SleepSeconds(1);  // even after a burst of no steps
  }
  SleepSeconds(1);
  StepCheck();
}

}  // namespace vurn
