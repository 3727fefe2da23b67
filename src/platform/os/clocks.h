// The machine's two clocks, as Vurn reads them.
#pragma once

#include <cstdint>

namespace vurn::os {

// A monotonic clock in nanoseconds from any fixed origin: a change of the time of day
// (set by hand, a time server, summer time) never moves it.
std::int64_t MonotonicNanos();

// The local time of day, in seconds since midnight.
double TimeOfDaySeconds();

}  // namespace vurn::os
