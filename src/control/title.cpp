#include "control/title.h"

#include <string>

#include "control/shared_state.h"
#include "control/step_check.h"
#include "platform/model/number_reader.h"
#include "platform/services.h"

namespace vurn {

void StartUp(std::string_view tail) {
  SetScreenMode(kMode12h);  // the program starts in text mode, so this clears
  Reseed(ClockSeconds());
  ClearScreen();
  shared.delayCount = 3000;
  if (const auto delay = DelayFromTail(tail)) shared.delayCount = *delay;
  TraceEvent("title " + std::to_string(shared.delayCount));
  shared.holdPhase = 0;
  SetScreenMode(kMode12h);  // already set: changes nothing
  ClearScreen();
}

namespace {

void PrintTitleText() {
  PrintLine(" ");
  PrintLine("      --------  VURN  1.0  ---------");
  PrintLine("      brought to you by Tamblewicket ");
  PrintLine("      ");
  PrintLine("");
  PrintLine("          ");
  PrintLine("  Program runs through phases randomly.");
  PrintLine("    Keys A-Y change and hold phase.  ");
  PrintLine("  Z resets the program to random mode.");
  PrintLine("     Any + and - keys change speed.");
  PrintLine("              ");
  for (int i = 0; i < 4; ++i) PrintLine("");
  PrintLine("This program accepts a command line parameter for speed control as follows:");
  PrintLine("VURN X  (where X is any whole number).");
  PrintLine("");
  PrintText("Vurn is starting with a delay value of");
  PrintNumber(shared.delayCount);
  PrintLine(". Plus and minus keys");
  PrintLine("increment/decrement the delay counter by hundreds. Larger  ");
  PrintLine("delay values yield a decrease in program speed.");
  PrintLine("");
  PrintLine("Spacebar sets program to Kid-Secure mode, where sound is enhanced");
  PrintLine("and any key is the same as Z. (Great for letting little");
  PrintLine("ones whack on the keyboard.)");
  PrintLine("Hit <ESC> three times to return to normal mode.");
  PrintLine("");
  PrintLine("This screen will go away soon, or you can force a Z.");
}

}  // namespace

void Title() {
  PrintTitleText();

  // The frame around the first eleven rows flashes; keys work on every step.
  float x1 = 1, y1 = 1, x2 = 327, y2 = 188;
  for (float i = 1; i <= 9000; i = i + 1) {
    DrawBox(x1, y1, x2, y2, RoundToInt(Random() * 16));
    StepCheck();
  }

  // The frame stretches to the right edge while its lower edge climbs past the top:
  // 313 passes, ending at x2 = 640, y2 = -125. No StepCheck, so no key is read.
  do {
    x2 = x2 + 1;
    y2 = y2 - 1;
    DrawBox(x1, y1, x2, y2, RoundToInt(Random() * 16));
    DrawBox(x1 - 1, y1 - 1, x2 - 1, y2 + 1, 0);
  } while (!(x2 >= 640));

  // A flickering line runs down the screen and leaves black behind it.
  float xa = 0, ya = 1, xb = 640, yb = 1;
  for (float i = 1; i <= 480; i = i + 1) {
    DrawLine(xa, ya, xb, yb, RoundToInt(Random() * 16));
    DrawLine(0, ya - 1, 640, yb - 1, 0);
    ya = ya + 1;
    yb = yb + 1;
  }
}

}  // namespace vurn
