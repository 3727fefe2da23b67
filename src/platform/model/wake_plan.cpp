/*
 * Picks a host's next wake-up: the due time rounded up to a refresh frame, or sooner for tones, a
 * waiting key or an unshown picture.
 */
#include "platform/model/wake_plan.h"

#include <algorithm>
#include <limits>

namespace vurn {

WallTime FrameAtOrAfter(WallTime grid, std::int64_t period, WallTime t) {
  if (period <= 0) return std::max(grid, t);
  const std::int64_t offset = t - grid;
  // Rounds towards +infinity for either sign of the offset.
  std::int64_t steps = offset / period;
  // Division truncates towards zero: with period 10, offset 25 gives 2 and needs the extra step,
  // while -25 gives -2, already rounded up.
  if (steps * period < offset) ++steps;
  return grid + steps * period;
}

ShowTime ToneNeed(const ToneTimeline& tones, ShowTime now) {
  if (tones.End() <= now) return std::numeric_limits<ShowTime>::max();
  return tones.ReadyAt(now);
}

WallTime NextWake(const WakeInputs& in) {
  const WallTime frame = FrameAtOrAfter(in.frameGrid, in.period, in.due);
  const WallTime wake = in.keyWaiting ? in.due : std::max(in.due, std::min(frame, in.toneNeed));
  return in.unshown ? std::min(wake, in.frameGrid) : wake;
}

}  // namespace vurn
