/*
 * Keeps a private event queue with a registry on it, and remembers the globals announced there so
 * that a listener who joins late is told the same ones. Announcements wait in the queue until
 * ListGlobals makes its one round trip or DispatchPending runs, and the two handlers are called
 * from inside those.
 */
#include "platform/sdl/wayland/wayland_queue.h"

namespace vurn::sdl {

WaylandQueue::WaylandQueue(wl_display* display)
    : display_(display),
      queue_(wl_display_create_queue(display)),
      wrapper_(static_cast<wl_display*>(wl_proxy_create_wrapper(display))) {
  // The registry inherits the wrapper's queue at birth; moved there afterwards, its first events
  // could already have gone to SDL's queue.
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper_), queue_);
  registry_ = wl_display_get_registry(wrapper_);
  wl_registry_add_listener(registry_, &kRegistryListener, this);
}

WaylandQueue::~WaylandQueue() {
  wl_registry_destroy(registry_);
  wl_proxy_wrapper_destroy(wrapper_);
  wl_display_flush(display_);
  // A queue must outlive the proxies on it, so it goes last.
  wl_event_queue_destroy(queue_);
}

void WaylandQueue::OnGlobal(void* data, wl_registry* registry, std::uint32_t name,
                            const char* interface, std::uint32_t version) {
  auto* self = static_cast<WaylandQueue*>(data);
  self->globals_.push_back({name, interface, version});
  // A listener may stop listing while it hears (none does yet): a copy is told.
  const std::vector<Listener> told = self->listeners_;
  for (const Listener& l : told) l.listener->global(l.data, registry, name, interface, version);
}

void WaylandQueue::OnGlobalRemove(void* data, wl_registry* registry, std::uint32_t name) {
  auto* self = static_cast<WaylandQueue*>(data);
  std::erase_if(self->globals_, [&](const Global& g) { return g.name == name; });
  const std::vector<Listener> told = self->listeners_;
  for (const Listener& l : told) l.listener->global_remove(l.data, registry, name);
}

void WaylandQueue::ListGlobals(const wl_registry_listener* listener, void* data) {
  if (!listed_) {
    listed_ = true;
    // No listener is on the list during this first trip, so the globals only gather in globals_
    // and the loop below tells each one once.
    wl_display_roundtrip_queue(display_, queue_);
  }
  // Those that came before this listener, then the ones to come.
  const std::vector<Global> known = globals_;
  for (const Global& g : known)
    listener->global(data, registry_, g.name, g.interface.c_str(), g.version);
  listeners_.push_back({listener, data});
}

void WaylandQueue::StopListing(void* data) {
  std::erase_if(listeners_, [&](const Listener& l) { return l.data == data; });
}

void WaylandQueue::DispatchPending() { wl_display_dispatch_queue_pending(display_, queue_); }

}  // namespace vurn::sdl
