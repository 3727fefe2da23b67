#include "platform/sdl/x11/x11_window_system.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdlib>
#include <cstring>

#include "platform/sdl/x11/x11_frames.h"
#include "platform/sdl/x11/x11_lock.h"
#include "platform/sdl/x11/x11_outputs.h"
#include "platform/sdl/x11/x11_watch.h"

namespace vurn::sdl {

unsigned long X11WindowOf(SDL_Window* window, Display** display) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11)
    return None;
  if (display != nullptr) *display = info.info.x11.display;
  return info.info.x11.window;
}

namespace x11 {
namespace {

// SDL wakes its own wait for events with a message to its window, sent on a second
// connection of its own, and sends one whenever an event comes in during a wait. The
// server takes the two connections' requests in whatever order it reads them: on a busy
// machine the show's last requests (its window destroyed) can come first, and the
// wakeup then fails with BadWindow. That failure is read only when SDL closes its
// connection at the very end, where Xlib's default handler would end the program with
// status 1 after an end that asked for 0 (a close request, Esc, a stop signal). A
// message to a window that is gone reaches nobody and harms nothing; every other error
// goes on to Xlib's default handler, as before.
XErrorHandler handlerBefore = nullptr;

int OnXError(Display* d, XErrorEvent* e) {
  if (e->error_code == BadWindow && e->request_code == X_SendEvent) return 0;
  return handlerBefore != nullptr ? handlerBefore(d, e) : 0;
}

class X11 final : public WindowSystem {
 public:
  const char* Name() const override { return "x11"; }

  // The window's own shared-memory image is by far the cheapest way to show a frame;
  // SDL would otherwise put a renderer behind its window surface, which on a machine
  // without a graphics card costs ten times as much.
  void BeforeWindows() override { SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); }

  std::unique_ptr<DesktopLock> OpenLock(ShowWindows& windows) override {
    Display* sdl = nullptr;
    if (X11WindowOf(windows.Handle(), &sdl) == None) return nullptr;
    X11Watch* watch = Watch(DisplayString(sdl));
    if (watch == nullptr) return nullptr;
    return OpenX11Lock(windows, sdl, *watch);
  }

  std::unique_ptr<FrameTarget> OpenFrames(SDL_Window* window) override {
    // SDL's own surface when VURN_SDL_SURFACE=1 says so (to compare the two, or to
    // rule ours out).
    const char* sdlSurface = std::getenv("VURN_SDL_SURFACE");
    if (sdlSurface != nullptr && std::strcmp(sdlSurface, "1") == 0) return nullptr;
    Display* display = nullptr;
    const ::Window id = X11WindowOf(window, &display);
    if (id == None) return nullptr;
    return OpenX11Frames(window, display, id);
  }

  MonitorNews* Monitors() override {
    if (!outputsTried_) {
      outputsTried_ = true;
      if (X11Watch* watch = Watch(nullptr)) outputs_ = OpenX11Outputs(*watch);
    }
    return outputs_.get();
  }

 private:
  // The one connection of ours, made when first needed, to the server SDL uses.
  X11Watch* Watch(const char* display) {
    if (!watch_) watch_ = X11Watch::Open(display);
    return watch_.get();
  }

  std::unique_ptr<X11Watch> watch_;
  std::unique_ptr<MonitorNews> outputs_;  // on watch_
  bool outputsTried_ = false;
};

}  // namespace

// Before SDL_Init: SDL keeps the handler it finds there, calls it from its own and
// puts it back before it closes its connections, so a handler set later would be gone
// when the failure is read. Setting it opens no connection, so it does no harm when SDL
// then opens another driver. Once for the process, never taken back.
void BeforeSdl() {
  if (handlerBefore == nullptr) handlerBefore = XSetErrorHandler(OnXError);
}

std::unique_ptr<WindowSystem> OpenWindowSystem(const char* driver) {
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return nullptr;
  return std::make_unique<X11>();
}

}  // namespace x11
}  // namespace vurn::sdl
