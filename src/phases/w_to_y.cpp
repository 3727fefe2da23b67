// Phases W to Y: the colour fill and black wipe, the sliding bars, the random boxes.
#include <cstdint>

#include "control/step_check.h"
#include "phases/phases.h"
#include "platform/services.h"

namespace vurn {

using int16 = std::int16_t;

// W: the screen fills from the top with lines of one colour, is wiped black column by
// column from the left, then pauses; every pass uses the next colour number.
void PhaseW() {
  SetScreenMode(kMode13h);
  int16 c = RoundToInt(Random() * 256);
  const int16 n = RoundToInt(Random() * 222);
  for (int16 pass = 1; pass <= n; ++pass) {
    int16 y = 0;
    int16 x = 0;
    // 201 steps, not 200: rows 0 to 200, the last one below the screen.
    for (int step = 1; step <= 201; ++step) {
      DrawLine(0, y, 320, y, c);
      StepCheck();
      // Against 257, not 256: a colour of 256 lasts a whole fill, and 257 only its
      // first row.
      if (c == 257) c = 0;
      if (y == 200) c = static_cast<int16>(c + 1);
      if (y == 201) {
        y = 0;  // never reached within a pass
      } else {
        y = static_cast<int16>(y + 1);
      }
    }
    // 321 steps, not 320: columns 0 to 320, the last one right of the screen.
    for (int step = 1; step <= 321; ++step) {
      DrawLine(x, 0, x, 320, 0);  // down to row 320, far below the screen
      StepCheck();
      x = static_cast<int16>(x + 1);
      if (x > 321) x = 0;  // never reached within a pass
    }
    SleepSeconds(1);  // a key cuts it short and waits for the next StepCheck
  }
}

namespace {

// The ten bars of one step of phase X: five vertical ones at column x, five horizontal
// ones at row y.
void DrawTenBars(int16 x, int16 y, int16 c) {
  DrawLine(x, 10, x, 30, c + 2);
  DrawLine(x, 50, x, 70, c + 4);
  DrawLine(x, 90, x, 110, c + 6);
  DrawLine(x, 130, x, 150, c + 8);
  DrawLine(x, 170, x, 190, c + 10);
  DrawLine(70, y, 90, y, c + 12);
  DrawLine(110, y, 130, y, c + 13);  // 13, not 14: this bar alone falls one colour out of step
  DrawLine(150, y, 170, y, c + 15);
  DrawLine(190, y, 210, y, c + 17);
  DrawLine(230, y, 250, y, c + 19);
}

}  // namespace

// X: five vertical and five horizontal bars slide together along the diagonal and back,
// leaving crossing stripes that are repainted one colour on at every sweep.
void PhaseX() {
  SetScreenMode(kMode13h);
  // x, y and d carry over from sweep to sweep: the bars go out and back alternately.
  int16 x = 70;
  int16 d = 1;
  int16 c = RoundToInt(Random() * 256);
  int16 y = 10;
  const int16 n = RoundToInt(Random() * 77);
  for (int16 sweep = 1; sweep <= n; ++sweep) {
    for (int16 k = 1; k <= 180; ++k) {
      DrawTenBars(x, y, c);
      StepCheck();
      x = static_cast<int16>(x + d);
      y = static_cast<int16>(y + d);
      if (x == 250) d = static_cast<int16>(-d);
      if (x == 70) d = static_cast<int16>(-d);
      BusyWait(7777);
    }
    // Against 246, not 256: a start colour of 247 or above never wraps and just keeps
    // growing by one per sweep.
    if (c == 246) {
      c = 0;
    } else {
      c = static_cast<int16>(c + 1);
    }
  }
}

// Y: thousands of small filled boxes in the 16 colours pop up all over the screen.
void PhaseY() {
  SetScreenMode(kMode12h);
  const int16 n = RoundToInt(Random() * 22);
  for (int16 pass = 1; pass <= n; ++pass) {
    const int16 m = RoundToInt(Random() * 7777 + 200);
    for (int box = 1; box <= m; ++box) {
      // Four draws in this order; x and y reach 10 pixels beyond the top left.
      const int16 x = RoundToInt(Random() * 650 - 10);
      const int16 y = RoundToInt(Random() * 490 - 10);
      const int16 s = RoundToInt(Random() * 77);
      const int16 colour = RoundToInt(Random() * 16);  // 16 shows as white
      FillBox(x, y, x + s + 2, y + s, colour);         // s + 3 wide, s + 1 high
      StepCheck();
    }
  }
}

}  // namespace vurn
