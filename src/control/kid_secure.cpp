#include "control/kid_secure.h"

#include <string>

#include "control/routine.h"
#include "control/shared_state.h"
#include "platform/model/key_text.h"
#include "platform/services.h"

namespace vurn {
namespace {

// The banner's line under the message flickers 3333 times; no key is read meanwhile.
void FlickerBannerLine() {
  for (int i = 0; i < 3333; ++i) DrawLine(0, 22, 192, 22, RoundToInt(Random() * 16));
}

}  // namespace

void EnterKidSecure() {
  ClearScreen();
  SetScreenMode(kMode12h);  // clears again only when a mode-13h phase was running
  LocateCursor(1, 1);
  ClearScreen();
  PrintLine("Entering Kid-Secure mode");
  FlickerBannerLine();
  shared.kidSecure = 1;
  SetKidSecureLock(true);
  throw Transfer{Routine::Scheduler};  // holdPhase stays as it was
}

void HandleKidSecureKey() {
  const bool esc = shared.lastKey == std::string(1, kEsc);
  if (!shared.lastKey.empty()) shared.escPresses = esc ? shared.escPresses + 1 : 0;
  if (shared.escPresses == 3) {
    shared.kidSecure = 0;
    SetKidSecureLock(false);
  }
  if (shared.escPresses >= 3) {
    ClearScreen();
    SetScreenMode(kMode12h);
    LocateCursor(1, 1);
    PrintLine("Returning to Normal mode");
    FlickerBannerLine();
    ClearScreen();
    if (shared.kidSecure == 0) shared.escPresses = 0;
  }
  // Each Esc moves on at once, without a sound.
  if (esc) throw Transfer{Routine::Scheduler};

  // Any other key: a rising and falling tone sweep. The two reads around it throw away
  // at most one waiting key each.
  std::string discardKey = PollKey();
  shared.lastKey = "";
  std::int16_t base = RoundToInt(Random() * 2000);
  for (int i = 0; i < 33; ++i) {
    PlayTone(static_cast<std::int16_t>(base + 200), 0.14f);
    base = static_cast<std::int16_t>(base + 22);
  }
  for (int i = 0; i < 33; ++i) {
    PlayTone(static_cast<std::int16_t>(base + 200), 0.14f);
    base = static_cast<std::int16_t>(base - 22);
  }
  discardKey = PollKey();
  shared.lastKey = "";
  throw Transfer{Routine::Scheduler};
}

}  // namespace vurn
