// The screen's colour indices as RGBA pixels for the page's canvas. Only what was drawn
// since the page last took a frame is converted, and the page then copies just that
// rectangle, so a frame of a few changed pixels costs next to nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/model/screen.h"

namespace vurn::web {

class WebFrame {
 public:
  // Whether the picture changed since the last Take().
  bool Changed(Screen& screen);
  // Converts what changed and returns that rectangle (empty when nothing did). After a
  // change of mode it is the whole screen.
  DirtyRect Take(Screen& screen);
  // The RGBA pixels, Width() x Height() of the screen as last taken, row by row.
  const std::uint8_t* Rgba() const { return rgba_.data(); }

 private:
  DirtyRect dirty_;
  std::uint32_t takenGeneration_ = 0;
  bool whole_ = true;
  std::vector<std::uint8_t> rgba_;
};

}  // namespace vurn::web
