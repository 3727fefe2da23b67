// Phases U and V: the sliding bars in bursts, the split-screen counter sweeps.
#include <cstdint>

#include "control/shared_state.h"
#include "control/step_check.h"
#include "phases/bouncing_lines.h"
#include "phases/phases.h"
#include "platform/services.h"

namespace vurn {

using int16 = std::int16_t;

// U: burst after burst, a thick horizontal and a thick vertical bar appear at random
// places and slide a few pixels with black behind them; long waits between bursts.
void PhaseU() {
  SetScreenMode(kMode13h);  // no ClearScreen: U draws over whatever mode 13h left
  const int16 m = RoundToInt(Random() * 777);
  for (int16 burst = 1; burst <= m; ++burst) {
    int16 dy = 1;
    int16 dx = 1;
    int16 k = 0;
    int16 c = RoundToInt(Random() * 256);
    // The colour comes from the sequence as it stood; position and length from the clock.
    Reseed(ClockSeconds());
    int16 y = RoundToInt(Random() * 200);
    int16 x = RoundToInt(Random() * 320);
    const int16 n = RoundToInt(Random() * 27);
    for (int16 step = 1; step <= n; ++step) {
      DrawLine(0, y, 320, y, c);
      DrawLine(0, y + dy, 320, y + dy, c);
      DrawLine(0, y - dy, 320, y - dy, 0);
      StepCheck();
      DrawLine(x, 0, x, 200, c);
      DrawLine(x + dx, 0, x + dx, 200, c);
      DrawLine(x - dx, 0, x - dx, 200, 0);
      StepCheck();
      // Read afresh every step: a + or - inside the StepChecks above counts at once.
      const int16 r = RoundToInt(static_cast<float>(shared.delayCount) / 10.0f);
      for (int i = 1; i <= r; ++i) BusyWait(77);
      // x < 1, not x < 0: a bar that starts at column 0 flips dx on every step and
      // swings between columns 0 and -1.
      BounceAndMove(y, dy, x, dx, 1);
      if (k >= 22) AdvanceColour(c, 0);
      CountColourTimer(k, 22);
    }
    // The doubling is 16-bit: from a delay of 16384 on it wraps negative and these
    // waits run no passes at all.
    for (int wait = 1; wait <= 27; ++wait) {
      const int16 twice = static_cast<int16>(2 * shared.delayCount);
      BusyWait(twice);
    }
    StepCheck();
    SleepSeconds(1);
  }
  SleepSeconds(1);
  StepCheck();
}

// V: a line paints down the left half while another paints up the right half, then the
// reverse, in colours that climb by one every seventh step.
void PhaseV() {
  SetScreenMode(kMode13h);
  ClearScreen();  // once per start, not before each double sweep
  const int16 m = RoundToInt(Random() * 77);
  for (int16 sweep = 1; sweep <= m; ++sweep) {
    int16 t = 0;
    int16 yl = 0;
    int16 yr = 200;
    int16 c = RoundToInt(Random() * 256);
    // First sweep: 176 steps, skipping a row on every seventh step.
    while (yl < 201) {
      DrawLine(1, yl, 160, yl, c);
      StepCheck();
      DrawLine(161, yr, 320, yr, c + 2);  // two colour numbers ahead of the left half
      StepCheck();
      BusyWait(7);
      if (t == 7) {
        c = static_cast<int16>(c + 1);
        yl = static_cast<int16>(yl + 1);
        yr = static_cast<int16>(yr - 1);
      }
      if (t == 7) t = 0;
      t = static_cast<int16>(t + 1);
      if (c == 256) c = 17;  // 17 here but 0 in the second sweep: the two wraps differ
      yl = static_cast<int16>(yl + 1);
      yr = static_cast<int16>(yr - 1);
    }
    // Colour and t carry on into the second sweep.
    yl = 198;
    yr = 0;
    while (yl > 0) {
      DrawLine(1, yl, 160, yl, c);
      StepCheck();
      DrawLine(161, yr, 320, yr, c + 2);
      StepCheck();
      BusyWait(7);
      if (t == 7) {
        c = static_cast<int16>(c + 1);
        yl = static_cast<int16>(yl - 1);
        yr = static_cast<int16>(yr + 1);
      }
      if (t == 7) t = 0;
      t = static_cast<int16>(t + 1);
      if (c == 256) c = 0;  // 0 here, where the first sweep wraps to 17
      yl = static_cast<int16>(yl - 1);
      yr = static_cast<int16>(yr + 1);
    }
  }
}

}  // namespace vurn
