/*
 * Runs one routine at a time until Exit comes up. The successor arrives as a return value or a
 * caught Transfer, and both end in the same loop variable.
 */
#include "control/show.h"

#include <string>

#include "control/farewell.h"
#include "control/scheduler.h"
#include "control/shared_state.h"
#include "control/title.h"
#include "platform/services.h"

namespace vurn {

Routine Run(const PhaseTable& phases, Routine routine) {
  switch (routine) {
    case Routine::Title: Title(); return Routine::Scheduler;
    case Routine::Scheduler: return PickRandomPhase();
    case Routine::Farewell: Farewell(); return Routine::Exit;
    case Routine::Exit: return Routine::Exit;
    default: break;
  }
  // The phase contract: a phase that runs to its end starts over while held, and
  // otherwise hands over to the scheduler.
  TraceEvent(std::string("phase ") + PhaseLetter(routine));
  // The table starts at PhaseA: PhaseC, enum value 6, minus 4 gives index 2.
  phases[static_cast<std::size_t>(static_cast<int>(routine) - static_cast<int>(Routine::PhaseA))]();
  return shared.holdPhase == 1 ? routine : Routine::Scheduler;
}

int RunShow(const PhaseTable& phases, std::string_view tail, bool kidSecureAtStart) {
  // Must come first: a later reset would wipe the starting delay and the Kid-Secure flag.
  ResetSharedState();
  StartUp(tail);
  if (kidSecureAtStart) {
    shared.kidSecure = 1;
    SetKidSecureLock(true);
  }
  Routine next = Routine::Title;
  while (next != Routine::Exit) {
    try {
      // A throw skips this assignment, so the catch sets next itself.
      next = Run(phases, next);
    } catch (const Transfer& t) { next = t.next; }
  }
  TraceEvent("exit 0");
  return 0;
}

}  // namespace vurn
