#include "control/scheduler.h"

#include "platform/services.h"

namespace vurn {

Routine PickRandomPhase() {
  TraceEvent("scheduler");
  for (;;) {
    const std::int16_t r = RoundToInt(Random() * 25);
    if (r > 23) continue;  // 24 and 25 draw again: 3 draws in 50
    return PhaseRoutine(static_cast<char>('a' + r));
  }
}

}  // namespace vurn
