// What of the screen the page's canvas must take anew: only what changed since the page
// last took a frame is copied (and, for a 2D canvas, converted to RGBA). The screen knows
// the box around what was drawn, and comparing that box with the frame last taken
// narrows it to the tiles that really differ (the model's frame diff, as the desktop
// window does), so a box outline or a few dots cost a few tiles, not the whole screen.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/model/screen.h"

namespace vurn::web {

class WebFrame {
 public:
  // Whether the picture may have changed since the last Take().
  bool Changed(Screen& screen);
  // Takes what changed and returns those rectangles (none when nothing did). After a
  // change of mode it is the whole screen.
  const std::vector<DirtyRect>& Take(Screen& screen);
  // The colour indices as last taken, Width() x Height(), row by row: what the WebGL
  // picture uploads the taken rectangles from (it looks the palette up itself).
  const std::uint8_t* Indices() const { return shown_.data(); }
  // The RGBA pixels of the rectangles last taken, one after the other, each row by row:
  // ready to copy to a 2D canvas as they lie. Converted on the first call after a Take.
  const std::uint8_t* Rgba();
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  DirtyRect dirty_;
  std::uint32_t takenGeneration_ = 0;
  bool whole_ = true;
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> shown_;  // the colour indices as last taken
  std::vector<std::uint32_t> rgba_;  // each pixel's R, G, B, A bytes in memory order
  bool converted_ = false;           // rgba_ holds the rectangles last taken
  std::vector<DirtyRect> rects_;
};

}  // namespace vurn::web
