#include "platform/sdl/wayland/wayland_queue.h"

namespace vurn::sdl {

WaylandQueue::WaylandQueue(wl_display* display)
    : display_(display),
      queue_(wl_display_create_queue(display)),
      wrapper_(static_cast<wl_display*>(wl_proxy_create_wrapper(display))) {
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper_), queue_);
  registry_ = wl_display_get_registry(wrapper_);
}

WaylandQueue::~WaylandQueue() {
  wl_registry_destroy(registry_);
  wl_proxy_wrapper_destroy(wrapper_);
  wl_display_flush(display_);
  wl_event_queue_destroy(queue_);
}

void WaylandQueue::ListGlobals(const wl_registry_listener* listener, void* data) {
  wl_registry_add_listener(registry_, listener, data);
  wl_display_roundtrip_queue(display_, queue_);
}

void WaylandQueue::DispatchPending() { wl_display_dispatch_queue_pending(display_, queue_); }

}  // namespace vurn::sdl
