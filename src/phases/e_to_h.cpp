// Phases E to H: sweeps of full-width or full-height lines in mode 13h, one line per step.
#include <cstdint>

#include "control/step_check.h"
#include "phases/phases.h"
#include "platform/services.h"

namespace vurn {

using int16 = std::int16_t;

// E: the screen is painted column by column in one colour, then again in the next.
void PhaseE() {
  SetScreenMode(kMode13h);
  int16 x = 0;
  int16 c = RoundToInt(Random() * 256);
  const int16 n = RoundToInt(Random() * 77);
  for (int16 rep = 1; rep <= n; ++rep) {
    // 555 steps, not 320: columns 320..554 lie beyond the right edge, so every sweep
    // ends in a pause of 235 steps that draw nothing visible.
    for (int step = 0; step < 555; ++step) {
      DrawLine(x, 0, x, 320, c);
      StepCheck();
      x = static_cast<int16>(x + 1);
      if (c == 256) c = 0;  // a start colour of 256 lasts one column only
      if (x == 555) x = 0;
    }
    c = static_cast<int16>(c + 1);
    if (c == 256) c = 0;
  }
}

// F: on a cleared screen, stripes with one-row gaps run down the screen, then back up,
// covering the old gaps and leaving new ones one row lower.
void PhaseF() {
  SetScreenMode(kMode13h);
  ClearScreen();
  int16 c = RoundToInt(Random() * 256);
  const int16 n = RoundToInt(Random() * 77);
  for (int16 rep = 1; rep <= n; ++rep) {
    int16 t = 0;  // runs on from the downward into the upward sweep
    int16 y = 0;
    while (y < 201) {
      DrawLine(1, y, 320, y, c);  // from column 1: column 0 is never drawn
      StepCheck();
      StepCheck();  // two calls per line
      BusyWait(7);
      if (t == 7) {
        c = static_cast<int16>(c + 1);
        y = static_cast<int16>(y + 1);  // one row is left out
        t = 0;
      }
      t = static_cast<int16>(t + 1);
      if (c == 256) c = 17;  // 17, not 0: on the way down the colour skips 0 to 16
      y = static_cast<int16>(y + 1);
    }
    y = 200;
    while (y > 0) {
      DrawLine(1, y, 320, y, c);
      StepCheck();
      StepCheck();
      BusyWait(7);
      if (t == 7) {
        c = static_cast<int16>(c + 1);
        y = static_cast<int16>(y - 1);
        t = 0;
      }
      t = static_cast<int16>(t + 1);
      if (c == 256) c = 0;  // on the way up it wraps to 0, unlike the way down
      y = static_cast<int16>(y - 1);
    }
  }
}

namespace {

// One line of a curtain of phase G; the sweeps differ only in the direction of y.
void CurtainStep(int16& c, int16& t, int16 y) {
  DrawLine(0, y, 320, y, c);
  StepCheck();
  BusyWait(7);
  // The timer reaches 200 only at the first upward step, so the colour changes exactly
  // once per repetition, after the line at row 200 (below the screen) is drawn.
  if (t == 200) {
    c = static_cast<int16>(c + 1);
    t = 0;
  }
  t = static_cast<int16>(t + 1);
  if (c == 256) c = 0;
}

}  // namespace

// G: a curtain of one colour comes down the screen, one of the next colour goes back up.
void PhaseG() {
  SetScreenMode(kMode13h);
  const int16 n = RoundToInt(Random() * 77);
  for (int16 rep = 1; rep <= n; ++rep) {
    int16 t = 0;
    int16 y = 0;
    int16 c = RoundToInt(Random() * 256);
    for (int step = 0; step < 200; ++step) {
      CurtainStep(c, t, y);
      y = static_cast<int16>(y + 1);
    }
    // The upward curtain starts at row 200, below the screen, and never redraws row 0,
    // which keeps the downward colour.
    y = 200;
    for (int step = 0; step < 200; ++step) {
      CurtainStep(c, t, y);
      y = static_cast<int16>(y - 1);
    }
  }
}

// H: stepped stripes run down the screen over what is there, with a pause after each
// sweep; the rows between the stripes are left as they were.
void PhaseH() {
  SetScreenMode(kMode13h);
  const int16 b = RoundToInt(Random() * 17);  // one stripe length for the whole run
  const int16 n = RoundToInt(Random() * 77);
  for (int16 rep = 1; rep <= n; ++rep) {
    int16 t = 0;
    int16 y = RoundToInt(Random() * 10 - 10);  // -10..0: the gaps fall on other rows
    int16 c = RoundToInt(Random() * 256);
    while (y < 201) {
      DrawLine(0, y, 320, y, c);
      StepCheck();
      StepCheck();  // two calls per line
      BusyWait(7);
      // Tested before t grows, so the first stripe has b + 2 lines, the others b + 1.
      if (t > b) {
        c = static_cast<int16>(c + 1);
        y = static_cast<int16>(y + 1);  // one row is left out
        t = 0;
      }
      t = static_cast<int16>(t + 1);
      if (c == 256) c = 17;  // 17, not 0
      y = static_cast<int16>(y + 1);
    }
    SleepSeconds(1);  // after every sweep, the last one included; a key cuts it short
  }
}

}  // namespace vurn
