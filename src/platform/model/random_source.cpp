#include "platform/model/random_source.h"

#include <cstring>

namespace vurn {

float RandomSource::Next() {
  const std::uint64_t next = std::uint64_t{state_} * 16598013u + 12820163u;
  state_ = static_cast<std::uint32_t>(next & kMask);
  // Exact: the state has 24 bits, a float's significand has 24.
  return static_cast<float>(state_) / 16777216.0f;
}

void RandomSource::Reseed(double x) {
  // memcpy rather than std::bit_cast: the browser build's standard library lacks it.
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  const auto high = static_cast<std::uint32_t>((bits >> 48) & 0xFFFF);
  const auto middle = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
  state_ = (state_ & 0xFF) | ((high ^ middle) << 8);
}

}  // namespace vurn
