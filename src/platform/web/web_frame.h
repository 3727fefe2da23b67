// The screen's colour indices as RGBA pixels for the page's canvas. Only what changed
// since the page last took a frame is converted and copied: the screen knows the box
// around what was drawn, and comparing that box with the frame last taken narrows it to
// the tiles that really differ (the model's frame diff, as the desktop window does), so
// a box outline or a few dots cost a few tiles, not the whole screen.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/model/screen.h"

namespace vurn::web {

class WebFrame {
 public:
  // Whether the picture may have changed since the last Take().
  bool Changed(Screen& screen);
  // Converts what changed and returns those rectangles (none when nothing did). After
  // a change of mode it is the whole screen.
  const std::vector<DirtyRect>& Take(Screen& screen);
  // The RGBA pixels of the rectangles last taken, one after the other, each row by row:
  // ready to copy to the canvas as they lie.
  const std::uint8_t* Rgba() const { return reinterpret_cast<const std::uint8_t*>(rgba_.data()); }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  DirtyRect dirty_;
  std::uint32_t takenGeneration_ = 0;
  bool whole_ = true;
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> shown_;  // the colour indices as last taken
  std::vector<std::uint32_t> rgba_;  // each pixel's R, G, B, A bytes in memory order
  std::vector<DirtyRect> rects_;
};

}  // namespace vurn::web
