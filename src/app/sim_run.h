// One whole simulator run: the show on a SimHost, then the files asked for.
#pragma once

#include <string>

#include "app/sim_options.h"

namespace vurn::app {

// Returns the process exit status; writes a one-line error to `error` on failure.
int RunSimulation(const SimOptions& options, std::string& error);

}  // namespace vurn::app
