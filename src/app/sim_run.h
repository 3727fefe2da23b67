// One whole simulator run: the show on a SimHost, then the files asked for.
#pragma once

#include <string>

#include "app/sim_options.h"

namespace vurn::app {

// Returns the process exit status; writes a one-line error to `error` on failure. The
// script of keys moves on into the host: a long one is held once.
int RunSimulation(SimOptions options, std::string& error);

}  // namespace vurn::app
