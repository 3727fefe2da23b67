// The 24-bit linear congruential generator the show draws all its chance from.
#pragma once

#include <cstdint>

namespace vurn {

class RandomSource {
 public:
  static constexpr std::uint32_t kStartState = 327680;

  // Advances the state and returns it as a fraction in [0, 1).
  float Next();

  // Takes x as a 64-bit double, XORs its bits 48-63 with bits 32-47 and puts the
  // 16-bit result into bits 8-23 of the state; bits 0-7 stay.
  void Reseed(double x);

  std::uint32_t State() const { return state_; }
  void SetState(std::uint32_t s) { state_ = s & kMask; }

 private:
  static constexpr std::uint32_t kMask = 0xFFFFFF;
  std::uint32_t state_ = kStartState;
};

}  // namespace vurn
