#include "platform/sdl/desktop_lock.h"

#include <string>

#include "platform/model/host_messages.h"
#include "platform/sdl/window_system.h"

namespace vurn::sdl {

void SayKeysNotHeld(std::string_view why) {
  static bool said = false;
  if (said) return;
  said = true;
  TellHostMessage("the desktop has not handed its shortcuts to the lock (" + std::string(why) +
                  "); they still work");
}

std::unique_ptr<DesktopLock> OpenDesktopLock(ShowWindows& windows) {
  if (WindowSystem* system = windows.System()) {
    if (auto lock = system->OpenLock(windows)) return lock;
  }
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
