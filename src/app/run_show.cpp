/*
 * Runs one show with the machine active and turns a normal return or a thrown HostStop into a
 * ShowOutcome.
 */
#include "app/run_show.h"

#include "control/show.h"
#include "phases/phases.h"
#include "platform/model/host.h"

namespace vurn::app {

ShowOutcome RunShowOn(Machine& machine, const ShowStart& start) {
  const ActiveMachine active(machine);
  try {
    return {RunShow(ThePhases(), start.tail, start.kidSecure), false};
  } catch (const HostStop& stop) { return {stop.status, true}; }
}

}  // namespace vurn::app
