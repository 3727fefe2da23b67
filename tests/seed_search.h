// Finds a random-source state whose next draws have a wanted shape, so a test can make a
// phase draw, say, a repetition count of 0 without typing in a magic number.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "platform/model/random_source.h"

namespace vurn::testing {

// The first state from `from` on for which `wanted` accepts the draws that follow it.
inline std::uint32_t FindSeed(const std::function<bool(RandomSource&)>& wanted,
                              std::uint32_t from = 0) {
  for (std::uint32_t s = from; s < (1u << 24); ++s) {
    RandomSource r;
    r.SetState(s);
    if (wanted(r)) return s;
  }
  throw std::runtime_error("no such seed");
}

}  // namespace vurn::testing
