/*
 * Defines the one state object the program shares; a reset assigns a default-built one.
 */
#include "control/shared_state.h"

namespace vurn {

SharedState shared;

void ResetSharedState() { shared = SharedState{}; }

}  // namespace vurn
