// The show's frames straight onto a Wayland window's surface, in shared-memory buffers
// of our own. SDL has no way to show a frame on Wayland but through a GL renderer, and
// with no GPU (Mesa's software GL) every frame then costs an upload, a draw and a copy
// of the whole window, over half of a core. Here a frame costs the conversion of what
// changed and a commit that tells the compositor only that.
//
// A buffer the compositor still reads from is not drawn into: there are up to three,
// and each remembers the parts of the picture that changed since it was last drawn, so
// the one drawn next is brought up to date without copying whole frames.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/model/picture_scaler.h"

namespace vurn::sdl {

class WaylandBuffers {
 public:
  // Null when `window` is not a Wayland window.
  static std::unique_ptr<WaylandBuffers> Open(SDL_Window* window);
  virtual ~WaylandBuffers() = default;

  struct Frame {
    std::uint32_t* pixels = nullptr;  // XRGB8888, 0x00RRGGBB
    int pitch = 0;                    // in pixels
    // The parts to draw before Commit: what changed now, and what changed since this
    // buffer was last drawn. Everything after a change of size.
    std::vector<PixelRect> redraw;
    bool whole = false;  // redraw is the whole buffer
  };

  // A buffer of w x h for the next frame, in which `changed` (window pixels) changed
  // since the frame before; false when every buffer is still the compositor's, and the
  // frame must wait.
  virtual bool Begin(int w, int h, const std::vector<PixelRect>& changed, bool whole,
                     Frame& frame) = 0;
  // Shows the buffer Begin gave, telling the compositor what changed.
  virtual bool Commit(const std::vector<PixelRect>& changed, bool whole) = 0;
};

}  // namespace vurn::sdl
