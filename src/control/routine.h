// The routines control can go to, and how a choice made deep inside StepCheck abandons
// the routine that called it: StepCheck throws a Transfer naming the next routine, the
// show's trampoline (show.cpp) catches it and runs that routine from its beginning.
// Nothing else catches a Transfer, so abandoned routines never pile up on the stack.
#pragma once

#include <cstdint>

namespace vurn {

enum class Routine : std::uint8_t {
  Title,
  Scheduler,  // PickRandomPhase
  Farewell,
  Exit,
  // The 25 phases, in letter order: Routine::PhaseA + (letter - 'a').
  PhaseA,
  PhaseB,
  PhaseC,
  PhaseD,
  PhaseE,
  PhaseF,
  PhaseG,
  PhaseH,
  PhaseI,
  PhaseJ,
  PhaseK,
  PhaseL,
  PhaseM,
  PhaseN,
  PhaseO,
  PhaseP,
  PhaseQ,
  PhaseR,
  PhaseS,
  PhaseT,
  PhaseU,
  PhaseV,
  PhaseW,
  PhaseX,
  PhaseY,
};

inline Routine PhaseRoutine(char letter) {
  return static_cast<Routine>(static_cast<int>(Routine::PhaseA) + (letter - 'a'));
}
inline bool IsPhase(Routine r) { return r >= Routine::PhaseA; }
inline char PhaseLetter(Routine r) {
  return static_cast<char>('A' + (static_cast<int>(r) - static_cast<int>(Routine::PhaseA)));
}

// Thrown to abandon the running routine and go to `next`.
struct Transfer {
  Routine next;
};

}  // namespace vurn
