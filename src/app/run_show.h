// The one way a program runs the show on a host: the same wiring for vurn, vurn-sim, the
// soak tool, the benchmark and the simulator's host tests, so none of them can start it
// differently. (The show's own unit tests, of control/ and phases/, run it on their
// machine as this does, in tests/show_fixture.h, without the programs' layer.)
#pragma once

#include <string>

#include "platform/model/machine.h"

namespace vurn::app {

struct ShowStart {
  std::string tail;        // the command-line tail (the starting delay)
  bool kidSecure = false;  // start in Kid-Secure mode, as vurn --kid-secure does
};

struct ShowOutcome {
  int status = 0;            // the process exit status
  bool hostStopped = false;  // the host ended it (a stop rule, a close, a signal)
};

// Makes `machine` the active one and runs the show on it from a fresh shared state until
// the show exits or its host stops it.
ShowOutcome RunShowOn(Machine& machine, const ShowStart& start);

}  // namespace vurn::app
