// One whole simulator run: the show on a SimHost, then the files asked for.
#pragma once

#include <string>

#include "platform/sim/sim_options.h"

namespace vurn::app {

// Returns the process exit status; writes a one-line error to `error` on failure.
int RunSimulation(const sim::SimOptions& options, std::string& error);

}  // namespace vurn::app
