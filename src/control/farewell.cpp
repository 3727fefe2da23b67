#include "control/farewell.h"

#include <string>

#include "control/shared_state.h"
#include "platform/model/key_text.h"
#include "platform/services.h"

namespace vurn {
namespace {

void PrintFarewellText() {
  PrintLine(" ");
  PrintLine("    If you like this program enough to");
  PrintLine("       tell me about it, write to:");
  PrintLine("");
  PrintLine("             vurn-toy@example.org");
  PrintLine("");
  PrintLine(" ");
  PrintLine("");
  PrintLine("");
  PrintLine("");
  PrintLine("                Enjoy!");
  for (int i = 0; i < 4; ++i) PrintLine("");
  LocateCursor(20, 1);
  PrintLine("Many thanks for their technical assistance to our sound engineer,");
  PrintLine("our graphics adviser and our most patient keyboard tester.");
}

}  // namespace

void Farewell() {
  TraceEvent("farewell");
  for (int i = 0; i < 11; ++i) PlayTone(RoundToInt(Random() * 7000 + 400), 0.13f);
  SetScreenMode(kMode12h);  // a real change only after a mode-13h phase
  ClearScreen();
  PrintFarewellText();

  // The flashing frame; Esc cuts it short. delayCount halves on every pass (3000, 1500,
  // 750, ... 2, 1, 0, ties to even), so the later waits soon run at full speed.
  for (std::int16_t i = 1; i <= 3000; ++i) {
    shared.lastKey = PollKey();
    if (shared.lastKey == std::string(1, kEsc)) break;
    DrawBox(1, 1, 327, 188, RoundToInt(Random() * 16));
    shared.delayCount = RoundToInt(static_cast<float>(shared.delayCount) / 2);
    const std::int16_t wait = RoundToInt(static_cast<float>(shared.delayCount) / 2);
    BusyWait(wait);
  }

  // Lower wipe: only x = 0..639 falls on the screen; the other 2000 passes only take time.
  std::int16_t x = 0;
  for (int i = 0; i < 2640; ++i) {
    DrawLine(x, 300, x, 480, 0);
    x = static_cast<std::int16_t>(x + 1);
  }

  BusyWait(3777);  // pause

  // The frame collapses to a line: 94 passes, top 2..95, bottom 187..94.
  std::int16_t top = 1, bottom = 188;
  do {
    top = static_cast<std::int16_t>(top + 1);
    bottom = static_cast<std::int16_t>(bottom - 1);
    DrawBox(1, top, 327, bottom, 15);
    BusyWait(shared.delayCount);
    DrawBox(1, top - 1, 327, bottom + 1, 0);
  } while (!(top >= 95));

  for (int i = 0; i < 1111; ++i) DrawLine(1, 95, 327, 95, 15);

  // The line shrinks from both ends to the middle.
  float left = 1, right = 327;
  for (float i = 1; i <= 163; i = i + 1) {
    DrawLine(left, 95, right, 95, 15);
    BusyWait(shared.delayCount);
    SetPixel(left, 95, 0);
    SetPixel(right, 95, 0);
    left = left + 1;
    right = right - 1;
  }

  // A 2 by 2 white dot stays where the frame was.
  for (float i = 1; i <= 1777; i = i + 1) {
    SetPixel(164, 95, 15);
    SetPixel(163, 95, 15);
    BusyWait(shared.delayCount);
    SetPixel(164, 94, 15);
    SetPixel(163, 94, 15);
  }
}

}  // namespace vurn
