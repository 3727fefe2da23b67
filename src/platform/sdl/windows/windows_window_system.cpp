/*
 * Picks the Windows window system by SDL's driver name; it supplies the desktop lock and no frame
 * target.
 */
#include "platform/sdl/windows/windows_window_system.h"

#include <SDL_syswm.h>

#include <cstring>

#include "platform/sdl/desktop_lock.h"
#include "platform/sdl/windows/windows_lock.h"

namespace vurn::sdl {

HWND WindowsHandleOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version before filling the struct, so it must be set before the query.
  SDL_VERSION(&info.version);
  // The subsystem is checked because info.info is a union: its win member holds a handle only
  // under Windows.
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_WINDOWS)
    return nullptr;
  return info.info.win.window;
}

namespace windows {
namespace {

class Windows : public WindowSystem {
 public:
  const char* Name() const override { return "windows"; }
  std::unique_ptr<DesktopLock> OpenLock(ShowWindows& windows) override {
    return OpenWindowsLock(windows);
  }
  std::unique_ptr<FrameTarget> OpenFrames(SDL_Window*) override { return nullptr; }
};

}  // namespace

std::unique_ptr<WindowSystem> OpenWindowSystem(const char* driver) {
  if (driver == nullptr || std::strcmp(driver, "windows") != 0) return nullptr;
  return std::make_unique<Windows>();
}

}  // namespace windows
}  // namespace vurn::sdl
