// Phases A to D: the colour curtain, the dot cloud, the chained boxes, the box rain.
#include <cstdint>

#include "control/step_check.h"
#include "phases/phases.h"
#include "platform/services.h"

namespace vurn {

using int16 = std::int16_t;

// A: the screen fills with lines of one colour from the top down, then is wiped black
// the same way; every repetition uses the next colour number.
void PhaseA() {
  SetScreenMode(kMode13h);
  int16 c = RoundToInt(Random() * 256);
  const int16 n = RoundToInt(Random() * 222);
  for (int16 rep = 1; rep <= n; ++rep) {
    int16 y = 0;
    // 201 steps, not 200: rows 0 to 200, the last one below the screen.
    for (int step = 0; step < 201; ++step) {
      DrawLine(0, y, 320, y, c);
      StepCheck();
      if (c == 257) c = 0;  // against 257, not 256: a colour of 256 lasts a whole fill
      if (y == 200) c = static_cast<int16>(c + 1);
      y = static_cast<int16>(y + 1);
    }
    // The wipe starts at row 201 (below the screen), then runs from row 0 to 199.
    for (int step = 0; step < 201; ++step) {
      DrawLine(0, y, 320, y, 0);
      StepCheck();
      y = static_cast<int16>(y + 1);
      if (y > 201) y = 0;
    }
  }
}

namespace {

// One dot of phase B: a random point (passed as reals, so it reaches 640 and 480) in a
// random colour, then a step.
void DrawRandomDot() {
  const float px = Random() * 640;
  const float py = Random() * 480;
  const int16 pc = RoundToInt(Random() * 16);
  SetPixel(px, py, pc);
  StepCheck();
}

}  // namespace

// B: a cloud of dots builds up, then clusters of more dots arrive while a black line
// creeps down the screen one row per cluster.
void PhaseB() {
  ClearScreen();  // before the mode: B always starts on a cleared screen
  SetScreenMode(kMode12h);
  int16 y = 0;
  const int16 m = RoundToInt(Random() * 9999);
  for (int16 i = 1; i <= m; ++i) DrawRandomDot();
  const int16 n = RoundToInt(Random() * 2222);
  for (int16 rep = 1; rep <= n; ++rep) {
    const int16 k = RoundToInt(Random() * 16);
    for (int16 i = 1; i <= k; ++i) DrawRandomDot();
    DrawLine(0, y, 640, y, 0);  // the one drawing without a StepCheck after it
    y = static_cast<int16>(y + 1);
    if (y > 640) y = 0;  // rows 480..640 lie below the screen
  }
}

// C: rectangle outlines chained corner to corner from the current point.
void PhaseC() {
  const int16 n = RoundToInt(Random() * 11);  // drawn before any mode switch
  for (int16 rep = 1; rep <= n; ++rep) {
    SetScreenMode(kMode12h);  // from the second repetition on, this changes nothing
    int16 c = RoundToInt(Random() * 16);
    int16 t = 0;
    const int16 m = RoundToInt(Random() * 3777);
    for (int16 i = 1; i <= m; ++i) {
      const float px = Random() * 640;
      const float py = Random() * 480;
      DrawBox(px, py, c);  // from the current point: the far corner of the box before
      StepCheck();
      if (c > 17) c = 0;  // tested before the growth, so 18 lasts exactly one box
      if (t == 323) {
        t = 0;
      } else {
        t = static_cast<int16>(t + 1);
      }
      if (t == 322) c = static_cast<int16>(c + 1);
    }
  }
}

// D: small filled boxes rain down at random places; the colour steps up every 112 boxes.
void PhaseD() {
  SetScreenMode(kMode13h);
  int16 c = RoundToInt(Random() * 256);
  int16 t = 0;  // runs on across repetitions
  const int16 n = RoundToInt(Random() * 22);
  for (int16 rep = 1; rep <= n; ++rep) {
    const int16 m = RoundToInt(Random() * 7777 + 200);
    for (int16 i = 1; i <= m; ++i) {
      const int16 x = RoundToInt(Random() * 330 - 10);
      const int16 y = RoundToInt(Random() * 210 - 10);
      const int16 s = RoundToInt(Random() * 22);
      FillBox(x, y, x + s + 2, y + s, c);  // s + 3 wide, s + 1 high
      StepCheck();
      if (t == 111) c = static_cast<int16>(c + 1);
      if (c == 256) c = 0;
      t = static_cast<int16>(t + 1);
      if (t == 112) t = 0;
    }
  }
}

}  // namespace vurn
