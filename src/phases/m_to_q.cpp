// Phases M to Q: chained boxes with black blots, pixel snow with black blocks, the
// flickering line wiping down, random horizontal lines, the sweeping comb.
#include <cstdint>

#include "control/step_check.h"
#include "phases/phases.h"
#include "platform/services.h"

namespace vurn {

using int16 = std::int16_t;

// M: chains of box outlines, each from the corner where the last figure ended, and after
// each chain a black block from its last corner to a random point.
void PhaseM() {
  SetScreenMode(kMode12h);  // no ClearScreen: held, M goes on from its last block corner
  const int16 n = RoundToInt(Random() * 77);
  for (int16 rep = 1; rep <= n; ++rep) {
    const int16 m = RoundToInt(Random() * 777);
    for (int16 i = 1; i <= m; ++i) {
      const float x = Random() * 640;
      const float y = Random() * 480;
      const int16 c = RoundToInt(Random() * 16);
      DrawBox(x, y, c);  // from the current point; (x, y) becomes the current point
      StepCheck();
    }
    const float x = Random() * 640;
    const float y = Random() * 480;
    // The block has no StepCheck of its own: it shares the next figure's paced step.
    FillBox(x, y, 0);
  }
}

// N: single pixels of random colours, and after each batch a black block at a random place.
void PhaseN() {
  SetScreenMode(kMode12h);
  const int16 n = RoundToInt(Random() * 77);
  for (int16 rep = 1; rep <= n; ++rep) {
    const int16 m = RoundToInt(Random() * 777);
    for (int16 i = 1; i <= m; ++i) {
      const float x = Random() * 640;
      const float y = Random() * 480;
      const int16 c = RoundToInt(Random() * 16);
      SetPixel(x, y, c);
      StepCheck();
    }
    const int16 bx = RoundToInt(Random() * 640 - 22);
    const int16 by = RoundToInt(Random() * 480 - 22);
    const int16 s = RoundToInt(Random() * 222);
    FillBox(bx, by, bx + s + 2, by + s, 0);  // s + 3 wide, s + 1 high: not square
  }
}

// O: one full-width line in a fresh colour at every step moves down the screen, blacking
// out the row it leaves.
void PhaseO() {
  SetScreenMode(kMode12h);
  const int16 n = RoundToInt(Random() * 77);
  for (int16 rep = 1; rep <= n; ++rep) {
    int16 y = 1;  // row 0 is only ever drawn black
    // 777 steps on a 480-row screen: from step 481 on both lines are below the screen,
    // and the rest of the cycle is a pause.
    for (int step = 0; step < 777; ++step) {
      const int16 c = RoundToInt(Random() * 16);
      DrawLine(0, y, 640, y, c);
      DrawLine(0, y - 1, 640, y - 1, 0);
      StepCheck();
      y = static_cast<int16>(y + 1);
    }
  }
}

// P: horizontal lines at random rows pile up, the colour stepping on every 1112 lines.
void PhaseP() {
  SetScreenMode(kMode12h);
  int16 c = RoundToInt(Random() * 16);
  int16 t = 0;  // set once per run: the timer runs on across cycles
  const int16 n = RoundToInt(Random() * 7);
  for (int16 rep = 1; rep <= n; ++rep) {
    const int16 m = RoundToInt(Random() * 7777);
    for (int16 i = 1; i <= m; ++i) {
      const int16 y = RoundToInt(Random() * 480);
      DrawLine(1, y, 640, y, c);  // from column 1: column 0 is never drawn
      StepCheck();
      if (t == 1111) c = static_cast<int16>(c + 1);
      if (c > 16) c = 0;  // 16 is a colour too: it shows as 15 until the first advance
      t = static_cast<int16>(t + 1);
      if (t == 1112) t = 0;
    }
  }
}

// Q: a comb of ten short vertical dashes sweeps across the screen and back, one column
// per step, painting ten stripes; each sweep uses base colours one number higher.
void PhaseQ() {
  SetScreenMode(kMode13h);
  int16 x = 0;
  int16 dx = 1;
  int16 c = RoundToInt(Random() * 256);
  const int16 n = RoundToInt(Random() * 77);
  for (int16 rep = 1; rep <= n; ++rep) {
    for (int step = 0; step < 320; ++step) {
      for (int16 j = 0; j <= 9; ++j) { DrawLine(x, 20 * j + 5, x, 20 * j + 15, c + 2 * j + 2); }
      StepCheck();
      x = static_cast<int16>(x + dx);
      // Tested after the move: a sweep ends at 320 or 0, so the way back draws at
      // column 320, one beyond the screen, and never at 0.
      if (x == 320) dx = static_cast<int16>(-dx);
      if (x == 0) dx = static_cast<int16>(-dx);
    }
    // Wraps after 256, not 255: 257 base colours, dashes in colours 2 to 276.
    if (c == 256) {
      c = 0;
    } else {
      c = static_cast<int16>(c + 1);
    }
  }
}

}  // namespace vurn
