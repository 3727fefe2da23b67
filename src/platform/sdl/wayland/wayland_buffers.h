// The show's frames straight onto a Wayland window's surface, in shared-memory buffers
// of our own. SDL has no way to show a frame on Wayland but through a GL renderer, and
// with no GPU (Mesa's software GL) every frame then costs an upload, a draw and a copy
// of the whole window, over half of a core. Here a frame costs the conversion of what
// changed and a commit that tells the compositor only that.
//
// A buffer the compositor still reads from is not drawn into: there are up to three,
// and each remembers the parts of the picture that changed since it was last drawn, so
// the one drawn next is brought up to date without copying whole frames.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/sdl/wayland/wayland_queue.h"
#include "platform/sdl/window_system.h"

namespace vurn::sdl {

// The frames of `window`, whose surface is `surface` on `queue`'s connection, in
// buffers of our own; null when the compositor offers no shared memory.
std::unique_ptr<FrameTarget> OpenWaylandBuffers(WaylandQueue& queue, SDL_Window* window,
                                                wl_surface* surface);

}  // namespace vurn::sdl
