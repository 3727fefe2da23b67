// One run of the real program: SDL up, the show on the SdlHost, SDL down.
#pragma once

#include <string>

#include "app/vurn_options.h"

namespace vurn::app {

// Returns the process exit status; writes a one-line error to `error` on failure.
int RunVurn(const VurnOptions& options, std::string& error);

}  // namespace vurn::app
