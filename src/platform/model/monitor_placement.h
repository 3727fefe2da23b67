// Which monitors the show covers, and where: plain arithmetic over what the window
// system says, kept apart from any window system so that a table of cases shows it.
#pragma once

#include <string>
#include <vector>

#include "platform/model/picture_scaler.h"

namespace vurn {

// A display as the host's window library knows it: its name and the part of the
// screen it shows (empty when it shows nothing).
struct DisplayInfo {
  std::string name;
  PixelRect bounds;
};

// A part of the screen a lit monitor shows, and the name of the output that drives it,
// as the window system has them now.
struct LitOutput {
  std::string name;
  PixelRect rect;
};

// Where each of `displays` shows its part of the screen now, from the `lit` monitors.
// A window library may learn a monitor's place and size when it comes and keep them,
// through a change of mode, a move, or a monitor switched off, moved in the display
// settings and switched on again. A display keeps the lit part at its place (in the
// mode it has now); one found nowhere gets the lit part of the output of its name, or
// else, of those left, the next: then every lit part is shown by some display. One
// that shows nothing gets an empty rectangle.
std::vector<DisplayInfo> WhereLit(const std::vector<DisplayInfo>& displays,
                                  const std::vector<LitOutput>& lit);

// Which of `displays` get a window: each one that shows something, and of displays
// that mirror each other only the first.
std::vector<int> DisplaysToCover(const std::vector<DisplayInfo>& displays);

bool SameRect(const PixelRect& a, const PixelRect& b);
bool SameDisplay(const DisplayInfo& a, const DisplayInfo& b);

}  // namespace vurn
