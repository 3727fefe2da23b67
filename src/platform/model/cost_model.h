// What each service costs in show time. The show was paced by busy loops and slow
// drawing on a PC of its day; on a modern machine those cost next to nothing, so every
// service charges these fixed amounts to the show clock instead, and the host lines the
// show clock up with the wall clock. Change the feel of the whole show here, nowhere else.
#pragma once

#include <cstdint>

namespace vurn {

// Show time counts in nanoseconds.
using ShowTime = std::int64_t;

namespace cost {

inline constexpr ShowTime kNanosPerSecond = 1'000'000'000;

// One pass of any busy wait: the pacing delay and every fixed wait of a phase.
inline constexpr ShowTime kBusyPass = 1'000;

// One drawing call: a line, a box, a filled box, a pixel, one printed character.
// SetScreenMode (on a real change) and ClearScreen cost one call, whatever they clear.
inline constexpr ShowTime kDrawCall = 20'000;

// Each pixel a drawing call actually writes, after clipping.
inline constexpr ShowTime kPixelWrite = 500;

// The PC's timer ticks 18.2 times a second; tones count in 1/32 of a tick.
inline constexpr double kTicksPerSecond = 18.2;
inline constexpr int kUnitsPerTick = 32;

// Show time of a number of clock ticks, to the nearest nanosecond.
constexpr ShowTime Ticks(double ticks) {
  return static_cast<ShowTime>(ticks * kNanosPerSecond / kTicksPerSecond + 0.5);
}

// Show time of a number of tone units (1/32 tick, about 1.72 ms).
constexpr ShowTime ToneUnits(std::int64_t units) {
  return Ticks(static_cast<double>(units) / kUnitsPerTick);
}

}  // namespace cost
}  // namespace vurn
