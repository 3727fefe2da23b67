// The one event queue of our own on SDL's Wayland connection, with the one registry on
// it. Objects made through it send their events to this queue only, so SDL's event
// handling never calls into our listeners, and dispatching ours never runs SDL's. The
// lock and every window's buffers share it: each hears of the globals it wants from
// the same registry.
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vurn::sdl {

class WaylandQueue {
 public:
  explicit WaylandQueue(wl_display* display);
  // The objects bound through the registry must be destroyed first.
  ~WaylandQueue();
  WaylandQueue(const WaylandQueue&) = delete;
  WaylandQueue& operator=(const WaylandQueue&) = delete;

  wl_display* Display() const { return display_; }

  // Tells `listener` every global there is, and returns once all have been told; from
  // then on it hears of globals that come and go, until StopListing(data).
  void ListGlobals(const wl_registry_listener* listener, void* data);
  void StopListing(void* data);
  // Runs the listeners of events already read for this queue, without waiting.
  void DispatchPending();

 private:
  struct Global {
    std::uint32_t name;
    std::string interface;
    std::uint32_t version;
  };
  struct Listener {
    const wl_registry_listener* listener;
    void* data;
  };
  static void OnGlobal(void* data, wl_registry* registry, std::uint32_t name,
                       const char* interface, std::uint32_t version);
  static void OnGlobalRemove(void* data, wl_registry* registry, std::uint32_t name);
  static constexpr wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

  wl_display* display_;
  wl_event_queue* queue_;
  wl_display* wrapper_;  // the display as seen from this queue
  wl_registry* registry_;
  bool listed_ = false;  // the first round trip has told every global
  std::vector<Global> globals_;
  std::vector<Listener> listeners_;
};

}  // namespace vurn::sdl
