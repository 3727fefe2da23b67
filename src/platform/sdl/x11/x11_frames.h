// The show's frames onto an X11 window through a shared-memory image of our own. SDL's
// own window surface does the same, but waits for the X server to answer after every
// frame (a round trip, and a second wake-up of the show each refresh); here a frame
// costs the conversion of what changed and one put request per changed part, sent off
// without waiting.
//
// The one image is drawn into while the server may still be reading the frame before
// from it: the server then shows a few pixels of the newer frame a moment early, and
// the newer frame's own request, which follows, puts them in their place. What the
// window ends up showing is always the latest frame.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vurn::sdl {

// The depth of `window`'s X visual in bits; 0 when it is not an X11 window.
int X11Depth(SDL_Window* window);

class X11Frames {
 public:
  // Null when `window` is not an X11 window or its server cannot share memory with us
  // (a server on another machine, no MIT-SHM): SDL's window surface is used then. A
  // screen of depth 30 (10 bits a channel), which that surface cannot draw on, gets an
  // image in our own memory instead, sent over the connection.
  static std::unique_ptr<X11Frames> Open(SDL_Window* window);
  virtual ~X11Frames() = default;

  // An image of w x h to draw the next frame into, made anew when the size changes;
  // false when one cannot be had. `fresh` tells that its pixels are new (undefined).
  virtual bool Size(int w, int h, bool& fresh) = 0;
  virtual std::uint32_t* Pixels() = 0;
  virtual int Pitch() const = 0;  // in pixels
  // The image's pixel format (SDL_PIXELFORMAT_...), for the palette.
  virtual Uint32 Format() const = 0;
  // Sends the parts of the image in `rects` to the window; false when the connection
  // has failed.
  virtual bool Send(const std::vector<SDL_Rect>& rects) = 0;
};

}  // namespace vurn::sdl
