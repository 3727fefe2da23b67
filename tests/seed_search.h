// Finds a random-source state whose next draws have a wanted shape, so a test can make a
// phase draw, say, a repetition count of 0 without typing in a magic number.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "platform/model/random_source.h"
#include "platform/model/rounding.h"

namespace vurn::testing {

// One draw as the phases make it: round(Random * scale + offset).
inline int Draw(RandomSource& r, float scale, float offset = 0) {
  return RoundToInt(r.Next() * scale + offset);
}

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

// A start for a phase that reseeds from the clock part way through its opening draws:
// the state before, and a time of day whose ClockSeconds reading (`seconds`) the reseed
// takes. `before` accepts the draws up to the reseed, `after` those after it.
struct SeedAndClock {
  std::uint32_t seed;
  double clock;    // the machine's time of day at start, half a hundredth past `seconds`
  float seconds;   // what ClockSeconds gives at the reseed
  double decimal;  // `seconds` as the trace prints it, to two decimals
};

// The reseed keeps only the low byte of the state, so the search runs over clock
// readings from noon on and the 256 low bytes, then finds a state with that low byte
// whose draws before the reseed are the wanted ones.
inline SeedAndClock FindSeedAndClock(const std::function<bool(RandomSource&)>& before,
                                     const std::function<bool(RandomSource&)>& after) {
  for (int k = 0; k < 100000; ++k) {
    const double decimal = (4320000 + k) / 100.0;
    const float seconds = static_cast<float>(decimal);
    for (std::uint32_t low = 0; low < 256; ++low) {
      RandomSource r;
      r.SetState(low);
      r.Reseed(seconds);
      if (!after(r)) continue;
      const std::uint32_t seed =
          FindSeed([&](RandomSource& s) { return before(s) && (s.State() & 0xFF) == low; });
      return {seed, (4320000 + k + 0.5) / 100.0, seconds, decimal};
    }
  }
  throw std::runtime_error("no such start");
}

}  // namespace vurn::testing
