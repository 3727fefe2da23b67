// The lock on a Wayland desktop. A Wayland client cannot grab the keyboard; it can ask
// the compositor to hand it the keys of the compositor's own shortcuts while its
// surface has the focus (the keyboard-shortcuts-inhibit protocol). SDL's keyboard grab
// asks for that too, but drops the request on every focus loss and makes a new one on
// every gain, and a key in the gap reaches the compositor. This lock makes one request
// per seat and window for as long as the lock is held, and asks again only when the
// compositor says it no longer honours one. The pointer is confined through SDL, as on
// X11.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/sdl/desktop_lock.h"
#include "platform/sdl/wayland/wayland_queue.h"

namespace vurn::sdl {

// The lock over the show's windows, its objects on `queue`. It holds every one of
// them, whichever has the focus.
std::unique_ptr<DesktopLock> OpenWaylandLock(ShowWindows& windows, WaylandQueue& queue);

}  // namespace vurn::sdl
