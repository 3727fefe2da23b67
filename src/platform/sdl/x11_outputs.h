// Which parts of an X screen its monitors actually show. SDL 2.26 learns of a monitor
// only when its cable's state changes; a monitor the desktop switches off while it
// stays plugged in (a closed laptop lid, a display settings dialog, xrandr --off) keeps
// its place in SDL's list of displays. The X server's own RandR state says which ones
// are lit, and it tells a client of every change.
#pragma once

#include <SDL.h>

#include <vector>

struct _XDisplay;

namespace vurn::sdl {

class X11Outputs {
 public:
  // A connection of its own to the X server SDL uses ($DISPLAY); Ok() is false where
  // there is none or it has no RandR.
  X11Outputs();
  ~X11Outputs();
  X11Outputs(const X11Outputs&) = delete;
  X11Outputs& operator=(const X11Outputs&) = delete;

  bool Ok() const { return display_ != nullptr; }

  // Whether the server has said anything about its monitors since the last call.
  // Never waits.
  bool News();

  // Where each lit monitor shows its part of the screen.
  std::vector<SDL_Rect> Lit();

 private:
  _XDisplay* display_ = nullptr;
  int eventBase_ = 0;
};

}  // namespace vurn::sdl
