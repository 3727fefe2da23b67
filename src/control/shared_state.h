// The few variables every part of the show shares. Zero or empty at program start.
#pragma once

#include <cstdint>
#include <string>

namespace vurn {

struct SharedState {
  std::int16_t delayCount = 0;  // busy-loop passes run after every drawing step
  std::int16_t holdPhase = 0;   // 1: the running phase restarts when it ends; 0: random mode
  std::int16_t kidSecure = 0;   // 1: Kid-Secure mode is on
  std::int16_t escPresses = 0;  // Esc presses in a row while Kid-Secure mode is on
  std::string lastKey;          // the key text StepCheck read last; "" when none
};

extern SharedState shared;

// Back to the program-start state (a new show, or a new test).
void ResetSharedState();

}  // namespace vurn
