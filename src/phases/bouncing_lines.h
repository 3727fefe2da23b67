// The rules the bouncing-line phases (R, S, T and U) share: how their lines bounce and
// move, and how their colour timer advances the colour.
#pragma once

#include <cstdint>

namespace vurn {

using int16 = std::int16_t;

// Bounce and move. Every test looks at the position before the move, each on its own, so
// a line at row 200 goes on to 201 before it turns, and one at column 0 with a lower
// bound of 1 turns at once (S and T then alternate between columns 0 and -1).
inline void BounceAndMove(int16& y, int16& dy, int16& x, int16& dx, int16 lowestColumn) {
  if (y > 200) dy = static_cast<int16>(-dy);
  if (y < 0) dy = static_cast<int16>(-dy);
  if (x > 320) dx = static_cast<int16>(-dx);
  if (x < lowestColumn) dx = static_cast<int16>(-dx);
  y = static_cast<int16>(y + dy);
  x = static_cast<int16>(x + dx);
}

// One colour's advance when the colour timer fires: the test is against 256, not 255,
// so 256 is drawn (as black) before the colour wraps to `wrapTo`.
inline void AdvanceColour(int16& c, int16 wrapTo) {
  if (c == 256) {
    c = wrapTo;
  } else {
    c = static_cast<int16>(c + 1);
  }
}

// The colour timer counts 0..period, so the colours advance every period + 1 steps.
inline void CountColourTimer(int16& k, int16 period) {
  if (k == period) {
    k = 0;
  } else {
    k = static_cast<int16>(k + 1);
  }
}

}  // namespace vurn
