// One run of the real program: the desktop host up, the show on it, the host down.
#pragma once

#include <string>

#include "app/vurn_options.h"

namespace vurn::app {

// How a run is watched: where it reports its lock (-1: nowhere), and whether it is a
// restart, whose trace goes on after the one before.
struct RunWatch {
  int lockFd = -1;
  bool again = false;
};

// Returns the process exit status; writes a one-line error to `error` on failure.
int RunVurn(const VurnOptions& options, std::string& error, RunWatch watch = {});

}  // namespace vurn::app
