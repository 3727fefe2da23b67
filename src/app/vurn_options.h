// The real program's command line: vurn [OPTIONS] [--] [DELAY...]
#pragma once

#include <string>
#include <vector>

#include "app/command_line.h"

namespace vurn::app {

struct VurnOptions : CommonOptions {
  bool windowed = false;
  int volume;  // 0 to 100
  bool mute = false;
  std::string traceFile;
  bool kidSecure = false;  // start in Kid-Secure mode
  bool pointer = true;     // mouse buttons and touches play as keys
  int display = -1;        // one display to show on (as --list-displays numbers them); -1: every display
  bool listDisplays = false;
  // The parent's answer, ahead of time, to GNOME's question whether Vurn may hold its
  // shortcuts: allow, or forget the answer kept (then GNOME asks again).
  enum class Shortcuts { kUnchanged, kAllow, kForget } shortcuts = Shortcuts::kUnchanged;
  VurnOptions();
};

// Parses the arguments after the program name. Throws OptionError (a
// std::invalid_argument) with a one-line message on a bad option.
VurnOptions ParseVurnOptions(const Arguments& args);

std::string VurnUsage();

}  // namespace vurn::app
