// The screen's colour indices as RGBA pixels for the page's canvas. Only what changed
// since the page last took a frame is converted and copied: the screen knows the box
// around what was drawn, and comparing that box with the frame last taken narrows it to
// the tiles that really differ (the model's frame diff, as the desktop window does), so
// a box outline or a few dots cost a few tiles, not the whole screen.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/model/screen.h"
#include "platform/model/picture_scaler.h"

namespace vurn::web {

class WebFrame {
 public:
  // The canvas's size in pixels. The screen is scaled into it as the desktop window
  // scales it (PictureScaler: a 4:3 box, black bars, sharp bilinear), so the
  // browser shows the canvas pixel for pixel and scales nothing itself. The next Take()
  // is the whole picture.
  void SetOutput(int width, int height);
  // Whether the picture may have changed since the last Take().
  bool Changed(Screen& screen);
  // Takes what changed and returns those rectangles of the screen (none when nothing
  // did). After a change of mode or of the output it is the whole screen.
  const std::vector<DirtyRect>& Take(Screen& screen);
  // The box around the canvas's pixels that the last Take() changed (empty when none),
  // and the whole picture as it stands, OutputWidth() x OutputHeight() RGBA pixels row
  // by row (bytes R, G, B, A): ready for ImageData.
  PixelRect ChangedArea() const { return changed_; }
  const std::uint8_t* Rgba() const { return reinterpret_cast<const std::uint8_t*>(picture_.data()); }
  // The screen's size as last taken, and the canvas's.
  int Width() const { return width_; }
  int Height() const { return height_; }
  int OutputWidth() const { return outW_; }
  int OutputHeight() const { return outH_; }
  // The whole picture converted anew from the screen as last taken: what Rgba() must
  // hold, for the tests.
  std::vector<std::uint32_t> Whole() const;

 private:
  DirtyRect dirty_;
  std::uint32_t takenGeneration_ = 0;
  bool whole_ = true;
  int width_ = 0, height_ = 0;
  int outW_ = 0, outH_ = 0;
  std::vector<std::uint8_t> shown_;  // the colour indices as last taken
  std::vector<DirtyRect> rects_;
  PictureScaler scaler_;
  std::vector<std::uint32_t> picture_;  // the canvas's pixels, R, G, B, A bytes in memory order
  PixelRect changed_;
};

}  // namespace vurn::web
