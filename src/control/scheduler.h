// Random mode: the scheduler draws the phase that runs next.
#pragma once

#include "control/routine.h"

namespace vurn {

// Draws r = round(Random * 25) until it names a phase (0 -> A .. 23 -> X). Y is never
// drawn, and A, needing Random * 25 below 0.5, comes up half as often as B to X.
Routine PickRandomPhase();

}  // namespace vurn
