// The step routine every drawing step calls: one keyboard poll, then either the pacing
// delay or the key's action. A key choice abandons the caller by throwing a Transfer.
#pragma once

namespace vurn {

void StepCheck();

// delayCount passes of a busy loop; a delay below 2 becomes 0 for good.
void PacingDelay();

}  // namespace vurn
