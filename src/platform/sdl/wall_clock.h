// The real host's wall clock: monotonic, so a change of the time of day (a clock set by
// hand, a time server, summer time) never makes the show rush or stall.
#pragma once

#include "platform/model/wall_time.h"
#include "platform/os/clocks.h"

namespace vurn::sdl {

inline WallTime WallNow() { return WallTime(os::MonotonicNanos()); }

}  // namespace vurn::sdl
