// Which parts of an X screen its monitors actually show. SDL 2.26 learns of a monitor
// only when its cable's state changes; a monitor the desktop switches off while it
// stays plugged in (a closed laptop lid, a display settings dialog, xrandr --off) keeps
// its place in SDL's list of displays. The X server's own RandR state says which ones
// are lit, and it tells a client of every change.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/sdl/window_system.h"
#include "platform/sdl/x11/x11_watch.h"

namespace vurn::sdl {

// RandR's news on `watch`, or null when the server has no RandR 1.2.
std::unique_ptr<MonitorNews> OpenX11Outputs(X11Watch& watch);

}  // namespace vurn::sdl
