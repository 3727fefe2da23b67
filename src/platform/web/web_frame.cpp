#include "platform/web/web_frame.h"

#include <algorithm>

#include "platform/model/palette.h"

namespace vurn::web {

bool WebFrame::Changed(Screen& screen) {
  dirty_.Add(screen.TakeDirty());
  return whole_ || screen.ModeGeneration() != takenGeneration_ || !dirty_.Empty();
}

DirtyRect WebFrame::Take(Screen& screen) {
  Changed(screen);
  const int w = screen.Width(), h = screen.Height();
  DirtyRect area = dirty_;
  if (whole_ || screen.ModeGeneration() != takenGeneration_) {
    area = {0, 0, w - 1, h - 1};
    rgba_.assign(static_cast<std::size_t>(w) * h * 4, 0);
  }
  whole_ = false;
  takenGeneration_ = screen.ModeGeneration();
  dirty_ = {};
  area.x0 = std::max(area.x0, 0);
  area.y0 = std::max(area.y0, 0);
  area.x1 = std::min(area.x1, w - 1);
  area.y1 = std::min(area.y1, h - 1);
  if (area.Empty()) return {};
  const auto& palette = DefaultPalette();
  const std::uint8_t* pixels = screen.Pixels().data();
  for (int y = area.y0; y <= area.y1; ++y) {
    for (int x = area.x0; x <= area.x1; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      const Rgb c = palette[pixels[i]];
      std::uint8_t* out = &rgba_[i * 4];
      out[0] = c.r;
      out[1] = c.g;
      out[2] = c.b;
      out[3] = 255;
    }
  }
  return area;
}

}  // namespace vurn::web
