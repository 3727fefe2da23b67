// Frames through SDL's own window surface: what every window system has, and what a
// window gets when its window system offers nothing cheaper (or VURN_SDL_SURFACE=1
// asks for it on X11).
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/sdl/window_system.h"

namespace vurn::sdl {

std::unique_ptr<FrameTarget> OpenSurfaceFrames(SDL_Window* window);

}  // namespace vurn::sdl
