// Which parts of an X screen its monitors actually show. SDL 2.26 learns of a monitor
// only when its cable's state changes; a monitor the desktop switches off while it
// stays plugged in (a closed laptop lid, a display settings dialog, xrandr --off) keeps
// its place in SDL's list of displays. The X server's own RandR state says which ones
// are lit, and it tells a client of every change.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

struct _XDisplay;

namespace vurn::sdl {

// A part of the screen a monitor shows, and the name of the output that drives it.
struct LitOutput {
  std::string name;
  SDL_Rect rect;
};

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

  // Where each lit monitor shows its part of the screen, as the server has it now.
  std::vector<LitOutput> Lit();

  // Asks the window manager to make `window` (one of SDL's on this server) full screen
  // on the monitor it is on, as SDL asks for its full-screen windows.
  void AskFullScreen(SDL_Window* window);

 private:
  _XDisplay* display_ = nullptr;
  int eventBase_ = 0;
};

}  // namespace vurn::sdl
