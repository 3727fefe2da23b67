/*
 * Offers the Wayland lock and frame buffers when SDL runs on that driver. Whichever is asked for
 * first, with a window that is on Wayland, makes the shared queue, and later requests reuse it.
 * Both are handed a reference to that queue, a member here, so this object must outlive them.
 */
#include "platform/sdl/wayland/wayland_window_system.h"

#include <SDL_syswm.h>

#include <cstring>
#include <optional>

#include "platform/sdl/wayland/wayland_buffers.h"
#include "platform/sdl/wayland/wayland_lock.h"
#include "platform/sdl/wayland/wayland_queue.h"

namespace vurn::sdl {

wl_surface* WaylandSurfaceOf(SDL_Window* window, wl_display** display) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND)
    return nullptr;
  if (display != nullptr) *display = info.info.wl.display;
  return info.info.wl.surface;
}

namespace wayland {
namespace {

class Wayland final : public WindowSystem {
 public:
  const char* Name() const override { return "wayland"; }

  std::unique_ptr<DesktopLock> OpenLock(ShowWindows& windows) override {
    WaylandQueue* queue = QueueFor(windows.Handle());
    if (queue == nullptr) return nullptr;
    return OpenWaylandLock(windows, *queue);
  }

  std::unique_ptr<FrameTarget> OpenFrames(SDL_Window* window) override {
    WaylandQueue* queue = QueueFor(window);
    wl_surface* surface = WaylandSurfaceOf(window);
    if (queue == nullptr || surface == nullptr) return nullptr;
    return OpenWaylandBuffers(*queue, window, surface);
  }

  bool MayCoverAfterMonitorLoss() const override { return true; }

 private:
  // The queue, made on the first window's connection (SDL has one for all of them).
  WaylandQueue* QueueFor(SDL_Window* window) {
    // A failed try leaves queue_ empty, so a later window can still make it. Once it is made, the
    // window is no longer looked at, which is why OpenFrames checks the surface itself.
    if (!queue_) {
      wl_display* display = nullptr;
      if (window == nullptr || WaylandSurfaceOf(window, &display) == nullptr) return nullptr;
      queue_.emplace(display);
    }
    return &*queue_;
  }

  // Built in place by emplace: the registry's listener holds the queue's address, so it must not
  // move.
  std::optional<WaylandQueue> queue_;
};

}  // namespace

std::unique_ptr<WindowSystem> OpenWindowSystem(const char* driver) {
  if (driver == nullptr || std::strcmp(driver, "wayland") != 0) return nullptr;
  return std::make_unique<Wayland>();
}

}  // namespace wayland
}  // namespace vurn::sdl
