// The one connection of our own to the X server SDL uses, beside SDL's. The lock
// watches its windows on it (what another client does to them, SDL never hears of)
// and RandR tells on it which monitors are lit. Its errors are expected and dropped:
// it acts on windows that another client may unmap, destroy or reparent between two of
// its requests. Every other connection's errors (SDL's) go where they went before.
#pragma once

#include <SDL.h>

#include <memory>

struct _XDisplay;
union _XEvent;

namespace vurn::sdl {

class X11Watch {
 public:
  // Who hears the events that are not RandR's: the lock, while it is held.
  class Listener {
   public:
    virtual void OnXEvent(const _XEvent& e) = 0;

   protected:
    ~Listener() = default;
  };

  // A connection to the server named `display` (null: $DISPLAY), or null when there is
  // none.
  static std::unique_ptr<X11Watch> Open(const char* display);
  ~X11Watch();
  X11Watch(const X11Watch&) = delete;
  X11Watch& operator=(const X11Watch&) = delete;

  _XDisplay* Display() const { return display_; }

  // RandR's news of the monitors from now on; false when the server has no RandR 1.2.
  bool WatchMonitors();
  // Whether RandR said anything since the last call. Never waits.
  bool TakeMonitorNews();

  void Listen(Listener* listener) { listener_ = listener; }
  // Every event that has come: RandR's noted, the others told to the listener.
  void Read();
  // The same, but the others dropped: what the lock's own requests caused.
  void Drop();

 private:
  explicit X11Watch(_XDisplay* display);
  void Next(bool tell);

  _XDisplay* display_;
  Listener* listener_ = nullptr;
  int randrEvents_ = -1;  // RandR's first event number, once watched
  bool news_ = false;
};

}  // namespace vurn::sdl
