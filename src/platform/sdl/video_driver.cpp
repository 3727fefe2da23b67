/*
 * Sets SDL's driver hint from two environment variables, where an empty variable counts as unset;
 * when SDL_VIDEODRIVER names a driver or there is no Wayland display, the hint is left alone.
 */
#include "platform/sdl/video_driver.h"

#include <SDL.h>

#include <cstdlib>

namespace vurn::sdl {

std::optional<std::string> PreferredVideoDrivers(const char* sdlVideoDriver,
                                                 const char* waylandDisplay) {
  if (sdlVideoDriver != nullptr && *sdlVideoDriver != '\0') return std::nullopt;
  if (waylandDisplay == nullptr || *waylandDisplay == '\0') return std::nullopt;
  return "wayland,x11";
}

void ChooseVideoDriver() {
  if (const auto drivers =
          PreferredVideoDrivers(std::getenv("SDL_VIDEODRIVER"), std::getenv("WAYLAND_DISPLAY"))) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers->c_str());
  }
}

}  // namespace vurn::sdl
