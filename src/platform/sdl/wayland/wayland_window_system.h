// Wayland as the desktop host's window system: the lock through the compositor's
// shortcuts-inhibit protocol, frames in shared-memory buffers of our own, both on one
// event queue of ours on SDL's connection.
#pragma once

#include <SDL.h>
#include <wayland-client.h>

#include <memory>

#include "platform/sdl/window_system.h"

namespace vurn::sdl {

// A window's own surface and its connection, or null for a window that is not on
// Wayland. The one place that asks SDL for them.
wl_surface* WaylandSurfaceOf(SDL_Window* window, wl_display** display = nullptr);

namespace wayland {

// The window system when SDL's driver is Wayland's, or null.
std::unique_ptr<WindowSystem> OpenWindowSystem(const char* driver);

}  // namespace wayland
}  // namespace vurn::sdl
