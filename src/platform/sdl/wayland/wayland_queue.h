// An event queue of our own on SDL's Wayland connection, with a registry on it. Objects
// made through it send their events to this queue only, so SDL's event handling never
// calls into our listeners, and dispatching ours never runs SDL's.
#pragma once

#include <wayland-client.h>

namespace vurn::sdl {

class WaylandQueue {
 public:
  explicit WaylandQueue(wl_display* display);
  // The objects bound through the registry must be destroyed first.
  ~WaylandQueue();
  WaylandQueue(const WaylandQueue&) = delete;
  WaylandQueue& operator=(const WaylandQueue&) = delete;

  // Tells `listener` every global there is, and returns once all have been told.
  void ListGlobals(const wl_registry_listener* listener, void* data);
  // Runs the listeners of events already read for this queue, without waiting.
  void DispatchPending();

 private:
  wl_display* display_;
  wl_event_queue* queue_;
  wl_display* wrapper_;  // the display as seen from this queue
  wl_registry* registry_;
};

}  // namespace vurn::sdl
