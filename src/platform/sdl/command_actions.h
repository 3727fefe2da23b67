// A window system's own command-line actions: options that do one thing for the desktop
// and exit, in place of the show (GNOME's --allow-shortcuts). A build lists only the
// actions of the plug-ins it has, so `vurn --help` on Windows names no GNOME.
//
// A plug-in registers them in its CMakeLists.txt with vurn_command_actions(NAME): its
// vurn::sdl::NAME::CommandActions() gives them. Plain C++, no SDL.
#pragma once

#include <string>
#include <vector>

namespace vurn::sdl {

struct CommandAction {
  const char* option;  // "--allow-shortcuts"
  const char* help;    // its lines of --help, indented as the others, each ending in "\n"
  // Does it and gives the exit status; `said` takes what it says, whole lines with the
  // program's name, for stdout on status 0 and for stderr otherwise.
  int (*run)(std::string& said);
};

// The actions of every plug-in built. Defined in the list the build makes of the
// plug-ins (window_systems.cpp.in).
std::vector<CommandAction> AllCommandActions();

}  // namespace vurn::sdl
