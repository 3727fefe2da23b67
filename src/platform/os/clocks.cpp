#include "platform/os/clocks.h"

#include <chrono>

namespace vurn::os {

std::int64_t MonotonicNanos() {
  const auto sinceOrigin = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(sinceOrigin).count();
}

}  // namespace vurn::os
