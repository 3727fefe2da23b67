#include "platform/sdl/wayland_lock.h"

#include <SDL_syswm.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <list>

#include "keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h"
#include "platform/sdl/wayland_queue.h"

namespace vurn::sdl {
namespace {

class WaylandLock : public DesktopLock {
 public:
  WaylandLock(ShowWindows& windows, wl_display* display);
  ~WaylandLock() override;
  WaylandLock(const WaylandLock&) = delete;
  WaylandLock& operator=(const WaylandLock&) = delete;

  void Take() override;
  void Release() override;
  void FocusLost() override;
  void FocusGained() override;
  void Service() override;

 private:
  struct Seat {
    wl_seat* seat = nullptr;
    zwp_keyboard_shortcuts_inhibitor_v1* inhibitor = nullptr;
    bool dropped = false;  // the compositor said it honours the request no more
    bool granted = false;  // the compositor said it honours the request
    Uint64 askedAt = 0;    // SDL_GetTicks64 of the last request
  };

  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
  static void Active(void* data, zwp_keyboard_shortcuts_inhibitor_v1*);
  static void Inactive(void* data, zwp_keyboard_shortcuts_inhibitor_v1*);
  static constexpr wl_registry_listener kRegistryListener = {Global, GlobalRemove};
  static constexpr zwp_keyboard_shortcuts_inhibitor_v1_listener kInhibitorListener = {Active,
                                                                                      Inactive};

  void Inhibit(Seat& seat);
  void Uninhibit(Seat& seat);

  ShowWindows& windows_;
  wl_display* display_;
  SDL_Window* window_ = nullptr;  // the one held
  wl_surface* surface_ = nullptr;
  // Our objects live on a queue of their own, so that SDL's event handling never
  // calls into this code and ours never dispatches SDL's events.
  WaylandQueue queue_;
  zwp_keyboard_shortcuts_inhibit_manager_v1* manager_ = nullptr;
  std::list<Seat> seats_;  // the inhibitors' listeners hold pointers to these
  bool held_ = false;
  bool warned_ = false;
  bool toldDropped_ = false;
  bool toldNotGranted_ = false;
  static constexpr Uint64 kGrantedWithinMs = 3000;
  static constexpr Uint64 kAskAgainAfterMs = 1000;
};

// The window's own surface, or null when it is no Wayland window.
wl_surface* SurfaceOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND)
    return nullptr;
  return info.info.wl.surface;
}

WaylandLock::WaylandLock(ShowWindows& windows, wl_display* display)
    : windows_(windows), display_(display), queue_(display) {
  queue_.ListGlobals(&kRegistryListener, this);
}

WaylandLock::~WaylandLock() {
  for (Seat& s : seats_) {
    Uninhibit(s);
    wl_seat_destroy(s.seat);
  }
  if (manager_ != nullptr) zwp_keyboard_shortcuts_inhibit_manager_v1_destroy(manager_);
}

void WaylandLock::Global(void* data, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t) {
  auto* self = static_cast<WaylandLock*>(data);
  if (std::strcmp(interface, zwp_keyboard_shortcuts_inhibit_manager_v1_interface.name) == 0) {
    self->manager_ = static_cast<zwp_keyboard_shortcuts_inhibit_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_keyboard_shortcuts_inhibit_manager_v1_interface, 1));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
    Seat& s = self->seats_.emplace_back();
    s.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    // A seat that comes while the lock is held (a second keyboard's own seat) is held too.
    if (self->held_ && self->manager_ != nullptr && self->surface_ != nullptr) self->Inhibit(s);
  }
}

void WaylandLock::Active(void* data, zwp_keyboard_shortcuts_inhibitor_v1*) {
  static_cast<Seat*>(data)->dropped = false;
  static_cast<Seat*>(data)->granted = true;
}

void WaylandLock::Inactive(void* data, zwp_keyboard_shortcuts_inhibitor_v1*) {
  static_cast<Seat*>(data)->dropped = true;
}

void WaylandLock::Inhibit(Seat& seat) {
  seat.inhibitor =
      zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(manager_, surface_, seat.seat);
  zwp_keyboard_shortcuts_inhibitor_v1_add_listener(seat.inhibitor, &kInhibitorListener, &seat);
  seat.dropped = false;
  seat.granted = false;
  seat.askedAt = SDL_GetTicks64();
}

void WaylandLock::Uninhibit(Seat& seat) {
  if (seat.inhibitor == nullptr) return;
  zwp_keyboard_shortcuts_inhibitor_v1_destroy(seat.inhibitor);
  seat.inhibitor = nullptr;
}

void WaylandLock::Take() {
  held_ = true;
  window_ = windows_.Handle();
  surface_ = SurfaceOf(window_);
  SDL_SetWindowMouseGrab(window_, SDL_TRUE);
  if (manager_ == nullptr || surface_ == nullptr) {
    if (!warned_) {
      std::fprintf(stderr,
                   "vurn: this compositor cannot hand its own shortcuts to vurn, so the lock does "
                   "not hold them\n");
      warned_ = true;
    }
    return;
  }
  for (Seat& s : seats_) Inhibit(s);
  wl_display_flush(display_);
}

void WaylandLock::Release() {
  held_ = false;
  for (Seat& s : seats_) Uninhibit(s);
  SDL_SetWindowMouseGrab(window_, SDL_FALSE);
  wl_display_flush(display_);
}

void WaylandLock::FocusLost() {
  // The requests stay: the compositor applies them again when the focus comes back.
  SDL_RaiseWindow(window_);
}

void WaylandLock::FocusGained() {
  // SDL confines the pointer again by itself on focus gain; nothing was dropped.
}

void WaylandLock::Service() {
  // SDL reads the display's socket; what it read for our queue waits here.
  queue_.DispatchPending();
  if (!held_) return;
  bool asked = false;
  for (Seat& s : seats_) {
    // A request the compositor stopped honouring is not honoured again by itself: only
    // a new request can be. At most one a second, should it refuse each new one too.
    if (s.inhibitor != nullptr && s.dropped && SDL_GetTicks64() - s.askedAt >= kAskAgainAfterMs) {
      if (!toldDropped_) {
        std::fprintf(
            stderr,
            "vurn: the desktop took its shortcuts back from the lock; asking for them again\n");
        toldDropped_ = true;
      }
      Uninhibit(s);
      Inhibit(s);
      asked = true;
    }
  }
  if (asked) wl_display_flush(display_);
  // GNOME asks the user first; a compositor may also be set never to grant it.
  for (const Seat& s : seats_) {
    if (s.inhibitor != nullptr && !s.granted && !toldNotGranted_ &&
        SDL_GetTicks64() - s.askedAt >= kGrantedWithinMs) {
      std::fprintf(
          stderr,
          "vurn: the desktop has not handed its shortcuts to the lock (yet); they still work\n");
      toldNotGranted_ = true;
    }
  }
}

}  // namespace

std::unique_ptr<DesktopLock> OpenWaylandLock(ShowWindows& windows) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(windows.Handle(), &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_WAYLAND)
    return nullptr;
  return std::make_unique<WaylandLock>(windows, info.info.wl.display);
}

}  // namespace vurn::sdl
