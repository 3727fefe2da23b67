// RoundToInt: every use of a real as a whole number rounds to nearest, ties to even. The
// name is the behaviour's, and so is its Int: the show's whole number, 16 bits that
// wrap (int16_t), not C++'s int; RoundToWide is the same rounding for wider uses.
#pragma once

#include <cmath>
#include <cstdint>

namespace vurn {

// Rounds to the nearest whole number, ties to even (2.5 -> 2, 3.5 -> 4), as a wide
// integer; callers that keep the result in a 16-bit variable narrow it themselves.
inline std::int32_t RoundToWide(double x) {
  const double r = std::nearbyint(x);  // default rounding mode: ties to even
  if (std::isnan(r)) return 0;
  if (r >= 2147483647.0) return 2147483647;
  if (r <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(r);
}

// The show's own rounding: a 16-bit whole number, wrapping like every other one.
inline std::int16_t RoundToInt(float x) { return static_cast<std::int16_t>(RoundToWide(x)); }

}  // namespace vurn
