// The real program's command line: vurn [OPTIONS] [--] [DELAY...]
#pragma once

#include <span>
#include <string>
#include <string_view>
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
  // A window system's own action (ActionOption) that was asked for, by its option, in
  // place of the show; empty for the show.
  std::string action;
  VurnOptions();
};

// An option that a window system adds: it does one thing for the desktop and exits
// (GNOME's --allow-shortcuts). The program gets them from the desktop host.
struct ActionOption {
  std::string_view option;  // "--allow-shortcuts"
  std::string_view help;    // its lines of --help, each ending in a newline
};

// Parses the arguments after the program name, knowing `actions` as well. Throws
// OptionError (a std::invalid_argument) with a one-line message on a bad option.
VurnOptions ParseVurnOptions(const Arguments& args, std::span<const ActionOption> actions = {});

std::string VurnUsage(std::span<const ActionOption> actions = {});

}  // namespace vurn::app
