// The show from start to exit.
#pragma once

#include <array>
#include <string_view>

#include "control/routine.h"

namespace vurn {

// The routine that draws each lettered phase, A to Y. The show gets it from the phases
// (phases/phases.h), which sit on top of the step routine: control never names them.
using PhaseFn = void (*)();
using PhaseTable = std::array<PhaseFn, 25>;

// Runs `routine` from its beginning and returns what comes next; a key choice inside it
// arrives as a Transfer instead.
Routine Run(const PhaseTable& phases, Routine routine);

// Program entry: runs the title, the phases and the farewell on the active machine,
// and returns the exit status. `tail` is the command-line tail (the starting delay).
// With kidSecureAtStart the show starts in Kid-Secure mode, so a parent can hand the
// keyboard over from the first second.
int RunShow(const PhaseTable& phases, std::string_view tail, bool kidSecureAtStart = false);

}  // namespace vurn
