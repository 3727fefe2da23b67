// sway's own bindings, held shut while Kid-Secure mode is on. The lock's request to
// sway for its shortcuts lives with the show's window: while a crashed show starts
// again there is none, and a key then reaches sway's bindings (its exec binding
// started a program 50-100 ms after a crash). sway runs its bindings by mode, and a
// mode made at run time with no bindings in it holds every one of them; switching back
// to the mode that was on gives them all back. This talks to sway over its IPC socket
// (SWAYSOCK), with fixed commands only.
#pragma once

#include <string>

namespace vurn::sdl {

// The mode vurn holds sway in.
inline constexpr char kSwayHeldMode[] = "vurn-locked";

// Whether there is a sway to talk to (SWAYSOCK is set).
bool SwayThere();
// The binding mode sway is in now, or "" when it cannot be asked.
std::string SwayMode();
// Switches sway to `mode`, making it first (empty) when it is kSwayHeldMode. Whether
// sway took it.
bool SwaySwitchMode(const std::string& mode);

}  // namespace vurn::sdl
