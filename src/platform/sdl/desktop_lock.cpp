#include "platform/sdl/desktop_lock.h"

#include <cstring>

#include "platform/sdl/wayland_lock.h"

namespace vurn::sdl {

std::unique_ptr<DesktopLock> OpenDesktopLock(SDL_Window* window) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::strcmp(driver, "wayland") == 0) {
    if (auto lock = OpenWaylandLock(window)) return lock;
  }
  return std::make_unique<SdlGrabLock>(window);
}

void SdlGrabLock::Take() {
  SDL_SetWindowKeyboardGrab(window_, SDL_TRUE);
  SDL_SetWindowMouseGrab(window_, SDL_TRUE);
}

void SdlGrabLock::Release() {
  SDL_SetWindowKeyboardGrab(window_, SDL_FALSE);
  SDL_SetWindowMouseGrab(window_, SDL_FALSE);
}

void SdlGrabLock::FocusLost() {
  // Something took the focus and with it the grab: ask for the focus back.
  SDL_RaiseWindow(window_);
}

void SdlGrabLock::FocusGained() {
  // SDL remembers the grab but takes it again only when its own state changes, and an
  // X server drops a grab when another client takes the focus: so it is asked anew.
  SDL_SetWindowKeyboardGrab(window_, SDL_FALSE);
  SDL_SetWindowKeyboardGrab(window_, SDL_TRUE);
  SDL_SetWindowMouseGrab(window_, SDL_FALSE);
  SDL_SetWindowMouseGrab(window_, SDL_TRUE);
}

}  // namespace vurn::sdl
