#include "platform/sdl/desktop_lock.h"

#include <cstring>

#ifdef _WIN32
#include "platform/sdl/windows/windows_lock.h"
#else
#include "platform/sdl/wayland/wayland_lock.h"
#include "platform/sdl/x11/x11_lock.h"
#endif

namespace vurn::sdl {

std::unique_ptr<DesktopLock> OpenDesktopLock(ShowWindows& windows) {
  const char* driver = SDL_GetCurrentVideoDriver();
#ifdef _WIN32
  if (driver != nullptr && std::strcmp(driver, "windows") == 0) {
    if (auto lock = OpenWindowsLock(windows)) return lock;
  }
#else
  if (driver != nullptr && std::strcmp(driver, "x11") == 0) {
    if (auto lock = OpenX11Lock(windows)) return lock;
  }
  if (driver != nullptr && std::strcmp(driver, "wayland") == 0) {
    if (auto lock = OpenWaylandLock(windows)) return lock;
  }
#endif
  return std::make_unique<SdlGrabLock>(windows);
}

void SdlGrabLock::Take() {
  SDL_SetWindowKeyboardGrab(windows_.Handle(), SDL_TRUE);
  SDL_SetWindowMouseGrab(windows_.Handle(), SDL_TRUE);
}

void SdlGrabLock::Release() {
  SDL_SetWindowKeyboardGrab(windows_.Handle(), SDL_FALSE);
  SDL_SetWindowMouseGrab(windows_.Handle(), SDL_FALSE);
}

void SdlGrabLock::FocusLost() {
  // Something took the focus and with it the grab: ask for the focus back.
  SDL_RaiseWindow(windows_.Handle());
}

void SdlGrabLock::FocusGained() {
  // SDL remembers the grab but takes it again only when its own state changes, and an
  // X server drops a grab when another client takes the focus: so it is asked anew.
  SDL_SetWindowKeyboardGrab(windows_.Handle(), SDL_FALSE);
  SDL_SetWindowKeyboardGrab(windows_.Handle(), SDL_TRUE);
  SDL_SetWindowMouseGrab(windows_.Handle(), SDL_FALSE);
  SDL_SetWindowMouseGrab(windows_.Handle(), SDL_TRUE);
}

}  // namespace vurn::sdl
