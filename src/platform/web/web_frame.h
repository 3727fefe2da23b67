// The screen as RGBA pixels for the page's canvas, through the model's frame pipeline
// (FrameChanges) as the desktop window has it: only what changed since the page last
// took a frame is converted, each changed part on its own, and the page puts on the
// canvas the parts the pipeline sends, not the box around them all.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/model/frame_changes.h"
#include "platform/model/picture_scaler.h"
#include "platform/model/screen.h"

namespace vurn::web {

class WebFrame {
 public:
  // The canvas's size in pixels. The screen is scaled into it as the desktop window
  // scales it (PictureScaler: a 4:3 box, black bars, sharp bilinear), so the
  // browser shows the canvas pixel for pixel and scales nothing itself. The next Take()
  // is the whole picture.
  void SetOutput(int width, int height);
  // Whether the picture may have changed since the last Take().
  bool Changed(Screen& screen) { return changes_.Changed(screen); }
  // Takes what changed and returns the parts of the canvas to put anew (none when
  // nothing did; the whole canvas after a change of mode or of the output).
  const std::vector<PixelRect>& Take(Screen& screen);
  // The parts the last Take() returned.
  const std::vector<PixelRect>& Areas() const { return put_; }
  // The whole picture as it stands, OutputWidth() x OutputHeight() RGBA pixels row by
  // row (bytes R, G, B, A): ready for ImageData.
  const std::uint8_t* Rgba() const { return reinterpret_cast<const std::uint8_t*>(picture_.data()); }
  // The screen's size as last taken, and the canvas's.
  int Width() const { return changes_.ShownWidth(); }
  int Height() const { return changes_.ShownHeight(); }
  int OutputWidth() const { return outW_; }
  int OutputHeight() const { return outH_; }
  // The whole picture converted anew from the screen as last taken: what Rgba() must
  // hold, for the tests.
  std::vector<std::uint32_t> Whole() const;

 private:
  FrameChanges changes_;
  int outW_ = 0, outH_ = 0;
  std::vector<PixelRect> put_;
  std::vector<std::uint32_t> picture_;  // the canvas's pixels, R, G, B, A bytes in memory order
};

}  // namespace vurn::web
