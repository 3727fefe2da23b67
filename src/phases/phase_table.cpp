// Which routine draws each lettered phase.
#include <array>

#include "phases/phases.h"

namespace vurn {
namespace {

constexpr PhaseTable kPhases = {
    PhaseA, PhaseB, PhaseC, PhaseD,          // a_to_d.cpp
    PhaseE, PhaseF, PhaseG, PhaseH,          // e_to_h.cpp
    PhaseI, PhaseJ, PhaseK, PhaseL,          // i_to_l.cpp
    PhaseM, PhaseN, PhaseO, PhaseP, PhaseQ,  // m_to_q.cpp
    PhaseR, PhaseS, PhaseT,                  // r_to_t.cpp
    PhaseU, PhaseV,                          // u_and_v.cpp
    PhaseW, PhaseX, PhaseY,                  // w_to_y.cpp
};

}  // namespace

const PhaseTable& ThePhases() { return kPhases; }

}  // namespace vurn
