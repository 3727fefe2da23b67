// Which of SDL's video drivers the window opens on. In a Wayland session both
// WAYLAND_DISPLAY and DISPLAY (XWayland) are set, and SDL on its own picks X11: there
// the desktop keeps its shortcuts (Super, Alt+Tab), which a native Wayland window can
// ask it to give up while the show is locked. So a Wayland session gets Wayland first,
// X11 when that fails; the user's own SDL_VIDEODRIVER always wins.
#pragma once

#include <optional>
#include <string>

namespace vurn::sdl {

// The driver list to ask SDL for, from the values of SDL_VIDEODRIVER and
// WAYLAND_DISPLAY (null when unset); nothing when SDL's own choice stands.
std::optional<std::string> PreferredVideoDrivers(const char* sdlVideoDriver,
                                                 const char* waylandDisplay);

// Sets SDL's video driver hint from the environment. Call before SDL_Init.
void ChooseVideoDriver();

}  // namespace vurn::sdl
