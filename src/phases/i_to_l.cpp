// Phases I to L: the sliding band, the growing square, the growing ring, the box chain.
#include <cstdint>

#include "control/step_check.h"
#include "phases/phases.h"
#include "platform/services.h"

namespace vurn {

using int16 = std::int16_t;

// I: a band of 22 lines, its colour stepping up every 4 lines, slides down the screen
// with a black line 22 rows behind it; then the screen stays black for a pause.
void PhaseI() {
  SetScreenMode(kMode13h);
  int16 c = RoundToInt(Random() * 256);
  int16 t = 0;  // c and t run on across cycles and pauses
  const int16 n = RoundToInt(Random() * 77);
  for (int16 rep = 1; rep <= n; ++rep) {
    int16 y = 0;
    int16 e = -22;
    for (int step = 0; step < 222; ++step) {
      DrawLine(0, y, 320, y, c);
      DrawLine(0, e, 320, e, 0);
      StepCheck();
      if (c == 256) c = 0;  // so only a start colour of 256 is ever drawn as 256
      y = static_cast<int16>(y + 1);
      e = static_cast<int16>(e + 1);
      if (t == 2) c = static_cast<int16>(c + 1);
      t = static_cast<int16>(t + 1);
      if (t > 3) t = 0;
      if (c == 256) c = 0;
    }
    // The pause: by now the black line has erased rows 0 to 199.
    for (int call = 0; call < 377; ++call) StepCheck();
  }
}

// J: a solid square of one colour grows out of the centre, one ring of pixels per step.
void PhaseJ() {
  SetScreenMode(kMode13h);
  const int16 n = RoundToInt(Random() * 77);
  for (int16 rep = 1; rep <= n; ++rep) {
    const int16 c = RoundToInt(Random() * 256);
    // 220 steps, not 222 as in K; from box 162 on they lie wholly off the screen.
    for (int16 k = 1; k <= 220; ++k) {
      DrawBox(161 - k, 101 - k, 159 + k, 99 + k, c);
      StepCheck();
      BusyWait(12);
    }
  }
}

// K: a hollow ring, 7 pixels thick, grows out of the centre: each step draws the next
// box in colour and blacks out the one drawn 7 steps before.
void PhaseK() {
  SetScreenMode(kMode13h);
  const int16 n = RoundToInt(Random() * 77);
  for (int16 rep = 1; rep <= n; ++rep) {
    const int16 c = RoundToInt(Random() * 256);
    for (int16 k = 1; k <= 222; ++k) {
      DrawBox(161 - k, 101 - k, 159 + k, 99 + k, c);
      // For k below 8 the corners come in the wrong order; the display draws the box
      // between them all the same, so the first steps black out squares round the
      // centre that this cycle has not drawn yet.
      DrawBox(168 - k, 108 - k, 152 + k, 92 + k, 0);
      StepCheck();
      BusyWait(3);
    }
  }
}

// L: a chain of box outlines in random colours, each from the far corner of the one
// before; the first starts wherever the display's current point was left.
void PhaseL() {
  SetScreenMode(kMode12h);
  const int16 n = RoundToInt(Random() * 7777);
  for (int16 i = 1; i <= n; ++i) {
    const float x = Random() * 640;  // reals, passed unrounded: they reach 640 and 480
    const float y = Random() * 480;
    const int16 c = RoundToInt(Random() * 16);
    DrawBox(x, y, c);
    StepCheck();
  }
}

}  // namespace vurn
