// The 25 pattern generators, PhaseA to PhaseY. Each draws one run of its pattern, calling
// StepCheck after every step, and returns at its end; the show then restarts it while it
// is held, or goes to the scheduler (control/show.cpp).
#pragma once

#include "control/show.h"

namespace vurn {

// Phases A to D: a_to_d.cpp.
void PhaseA();
void PhaseB();
void PhaseC();
void PhaseD();

// Phases E to H: e_to_h.cpp.
void PhaseE();
void PhaseF();
void PhaseG();
void PhaseH();

// Phases I to L: i_to_l.cpp.
void PhaseI();
void PhaseJ();
void PhaseK();
void PhaseL();

// Phases M to Q: m_to_q.cpp.
void PhaseM();
void PhaseN();
void PhaseO();
void PhaseP();
void PhaseQ();

// Phases R to T: r_to_t.cpp.
void PhaseR();
void PhaseS();
void PhaseT();

// Phases U and V: u_and_v.cpp.
void PhaseU();
void PhaseV();

// Phases W to Y: w_to_y.cpp.
void PhaseW();
void PhaseX();
void PhaseY();

// Every phase's routine, A to Y, for the show (control/show.h).
const PhaseTable& ThePhases();

}  // namespace vurn
