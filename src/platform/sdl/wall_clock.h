// The real host's wall clock: monotonic, so a change of the time of day (a clock set by
// hand, a time server, summer time) never makes the show rush or stall.
#pragma once

#include <chrono>

#include "platform/model/wall_time.h"

namespace vurn::sdl {

inline WallTime WallNow() {
  const auto sinceOrigin = std::chrono::steady_clock::now().time_since_epoch();
  return WallTime(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceOrigin).count());
}

}  // namespace vurn::sdl
