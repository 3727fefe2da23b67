// Which routine draws each lettered phase.
#include <array>

#include "phases/phases.h"

namespace vurn {
namespace {

constexpr std::array<PhaseFn, 25> kPhases = {
    PhaseA, PhaseB, PhaseC, PhaseD,                // a_to_d.cpp
    nullptr, nullptr, nullptr, nullptr,            // E to H: not built yet
    nullptr, nullptr, nullptr, nullptr,            // I to L: not built yet
    PhaseM, PhaseN, PhaseO, PhaseP, PhaseQ,        // m_to_q.cpp
    PhaseR, PhaseS, PhaseT,                        // r_to_t.cpp
    nullptr, nullptr,                              // U and V: not built yet
    nullptr, nullptr, nullptr,                     // W to Y: not built yet
};

}  // namespace

bool PhaseExists(char letter) {
  return letter >= 'a' && letter <= 'y' && kPhases[letter - 'a'] != nullptr;
}

PhaseFn PhaseFunction(Routine phase) {
  return kPhases[static_cast<int>(phase) - static_cast<int>(Routine::PhaseA)];
}

}  // namespace vurn
