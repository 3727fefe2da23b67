// Windows as the desktop host's window system: the lock with a keyboard hook of its own
// (windows_lock.h). Frames go through SDL's window surface, and SDL's display events
// tell of monitors, as Windows keeps SDL up to date on both.
#pragma once

#include <SDL.h>
#include <windows.h>

#include <memory>

#include "platform/sdl/window_system.h"

namespace vurn::sdl {

// A window's own handle, or null for a window that is not on Windows. The one place
// that asks SDL for it.
HWND WindowsHandleOf(SDL_Window* window);

namespace windows {

// The window system when SDL's driver is Windows', or null.
std::unique_ptr<WindowSystem> OpenWindowSystem(const char* driver);

}  // namespace windows
}  // namespace vurn::sdl
