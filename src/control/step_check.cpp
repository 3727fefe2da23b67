#include "control/step_check.h"

#include <string>

#include "control/kid_secure.h"
#include "control/routine.h"
#include "control/shared_state.h"
#include "platform/model/key_text.h"
#include "platform/services.h"

namespace vurn {

void PacingDelay() {
  if (shared.delayCount < 2) shared.delayCount = 0;
  const std::int16_t limit = shared.delayCount;
  BusyWait(limit);
}

void StepCheck() {
  shared.lastKey = PollKey();
  if (shared.lastKey.empty()) {
    PacingDelay();
    return;
  }
  if (shared.kidSecure == 1) HandleKidSecureKey();  // never returns
  if (shared.lastKey == std::string(1, kEsc)) throw Transfer{Routine::Farewell};

  // Every other key, assigned or not, sounds three random tones.
  for (int i = 0; i < 3; ++i) PlayTone(RoundToInt(Random() * 7000 + 400), 0.26f);

  const std::string& key = shared.lastKey;
  if (key == "+") {
    LocateCursor(14, 2);
    // Unbounded: + near the top wraps to a large negative delay, which the next
    // pacing delay turns into 0.
    shared.delayCount = static_cast<std::int16_t>(shared.delayCount + 100);
    PrintText(" Delay Value incremented to");
    PrintNumberLine(shared.delayCount);
    TraceEvent("delay " + std::to_string(shared.delayCount));
    return;  // no pacing delay after + or -
  }
  if (key == "-") {
    LocateCursor(14, 2);
    shared.delayCount = static_cast<std::int16_t>(shared.delayCount - 100);
    if (shared.delayCount < 0) shared.delayCount = 0;
    PrintText(" Delay Value decremented to");
    PrintNumberLine(shared.delayCount);
    TraceEvent("delay " + std::to_string(shared.delayCount));
    return;
  }
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'y') {
    shared.holdPhase = 1;
    throw Transfer{PhaseRoutine(key[0])};
  }
  if (key == "z") {
    shared.holdPhase = 0;
    throw Transfer{Routine::Scheduler};
  }
  if (key == " ") EnterKidSecure();  // never returns
  PacingDelay();
}

}  // namespace vurn
