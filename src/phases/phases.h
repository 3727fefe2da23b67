// The 25 pattern generators, PhaseA to PhaseY. Each draws one run of its pattern, calling
// StepCheck after every step, and returns at its end; the show then restarts it while it
// is held, or goes to the scheduler (control/show.cpp).
#pragma once

#include "control/routine.h"

namespace vurn {

using PhaseFn = void (*)();

// Phases A to D: a_to_d.cpp.
void PhaseA();
void PhaseB();
void PhaseC();
void PhaseD();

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

// Whether the phase of a letter a..y exists yet, and its routine.
bool PhaseExists(char letter);
PhaseFn PhaseFunction(Routine phase);

}  // namespace vurn
