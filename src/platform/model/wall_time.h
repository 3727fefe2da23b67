// A moment on a host's wall clock. Show time (ShowTime, the show's own clock) and wall
// time both count nanoseconds, and a host handles both side by side; giving wall time a
// type of its own makes passing one for the other a compile error instead of a stall or
// a burst found by ear. Durations stay plain nanoseconds: the difference of two moments,
// or what a moment is moved by.
#pragma once

#include <compare>
#include <cstdint>

namespace vurn {

class WallTime {
 public:
  constexpr WallTime() = default;
  constexpr explicit WallTime(std::int64_t nanos) : nanos_(nanos) {}

  // Nanoseconds from the clock's origin (any fixed moment: the host's monotonic clock).
  constexpr std::int64_t Nanos() const { return nanos_; }

  friend constexpr std::int64_t operator-(WallTime a, WallTime b) { return a.nanos_ - b.nanos_; }
  friend constexpr WallTime operator+(WallTime a, std::int64_t nanos) {
    return WallTime(a.nanos_ + nanos);
  }
  friend constexpr WallTime operator-(WallTime a, std::int64_t nanos) {
    return WallTime(a.nanos_ - nanos);
  }
  friend constexpr auto operator<=>(WallTime, WallTime) = default;
  constexpr WallTime& operator+=(std::int64_t nanos) {
    nanos_ += nanos;
    return *this;
  }

 private:
  std::int64_t nanos_ = 0;
};

}  // namespace vurn
