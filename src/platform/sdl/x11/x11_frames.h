// The show's frames onto an X11 window through a shared-memory image of our own. SDL's
// own window surface does the same, but waits for the X server to answer after every
// frame (a round trip, and a second wake-up of the show each refresh); here a frame
// costs the conversion of what changed and one put request per changed part, sent off
// without waiting.
//
// The one image is drawn into while the server may still be reading the frame before
// from it: the server then shows a few pixels of the newer frame a moment early, and
// the newer frame's own request, which follows, puts them in their place. What the
// window ends up showing is always the latest frame.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/sdl/window_system.h"

struct _XDisplay;

namespace vurn::sdl {

// The frames of `window` (the X window `id` on SDL's connection `display`), or null
// when its server cannot share memory with us (a server on another machine, no
// MIT-SHM): SDL's window surface is used then. A screen of depth 30 (10 bits a channel),
// which that surface cannot draw on, gets an image in our own memory instead, sent over
// the connection; one of 256 colours or fewer, frames that fail with a line saying so.
std::unique_ptr<FrameTarget> OpenX11Frames(SDL_Window* window, _XDisplay* display,
                                           unsigned long id);

}  // namespace vurn::sdl
