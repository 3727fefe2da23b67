// Start-up and the title screen.
#pragma once

#include <string_view>

namespace vurn {

// Start-up: screen mode, reseed, the starting delay read from the command-line tail.
void StartUp(std::string_view tail);

// The title text, its flashing frame (every step through StepCheck, so keys work from
// the first moment), the stretch and the wipe. The scheduler comes next.
void Title();

}  // namespace vurn
