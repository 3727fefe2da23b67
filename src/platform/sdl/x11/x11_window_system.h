// X11 as the desktop host's window system: the lock that holds its grabs itself,
// frames through a shared-memory image, and RandR's word on which monitors are lit,
// with one connection of our own (x11_watch.h) beside SDL's.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/sdl/window_system.h"

struct _XDisplay;

namespace vurn::sdl {

// A window's X window and SDL's connection to its server, or 0 (None) for a window
// that is not on X11. The one place that asks SDL for them.
unsigned long X11WindowOf(SDL_Window* window, _XDisplay** display = nullptr);

namespace x11 {

// The window system when SDL's driver is X11's, or null.
std::unique_ptr<WindowSystem> OpenWindowSystem(const char* driver);

}  // namespace x11
}  // namespace vurn::sdl
