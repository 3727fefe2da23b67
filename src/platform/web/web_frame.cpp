#include "platform/web/web_frame.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/model/frame_diff.h"
#include "platform/model/palette.h"

namespace vurn::web {
namespace {

// Many small rectangles (pixel snow) cost more in bookkeeping than their pixels: beyond
// this many, the one box around them all is converted and copied instead.
constexpr std::size_t kMostRects = 8;

// The palette as 32-bit pixels whose bytes lie R, G, B, A in memory, as ImageData wants.
const std::array<std::uint32_t, 256>& RgbaPalette() {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::size_t i = 0; i < t.size(); ++i) {
      const Rgb c = DefaultPalette()[i];
      const std::uint8_t bytes[4] = {c.r, c.g, c.b, 255};
      std::memcpy(&t[i], bytes, sizeof bytes);
    }
    return t;
  }();
  return table;
}

}  // namespace

bool WebFrame::Changed(Screen& screen) {
  dirty_.Add(screen.TakeDirty());
  return whole_ || screen.ModeGeneration() != takenGeneration_ || !dirty_.Empty();
}

const std::vector<DirtyRect>& WebFrame::Take(Screen& screen) {
  Changed(screen);
  rects_.clear();
  const std::uint8_t* now = screen.Pixels().data();
  if (whole_ || screen.ModeGeneration() != takenGeneration_) {
    width_ = screen.Width();
    height_ = screen.Height();
    shown_.assign(screen.Pixels().begin(), screen.Pixels().end());
    if (width_ > 0 && height_ > 0) rects_.push_back({0, 0, width_ - 1, height_ - 1});
  } else {
    rects_ = ChangedRects(shown_.data(), now, width_, height_, dirty_);
  }
  whole_ = false;
  takenGeneration_ = screen.ModeGeneration();
  dirty_ = {};
  if (rects_.size() > kMostRects) {
    DirtyRect all;
    for (const DirtyRect& r : rects_) all.Add(r);
    rects_.assign(1, all);
  }
  // Sized once and written through a pointer: a busy pattern changes a third of the
  // screen every frame, and growing the vector pixel by pixel cost several times the
  // conversion itself.
  std::size_t total = 0;
  for (const DirtyRect& r : rects_)
    total += static_cast<std::size_t>(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1);
  rgba_.resize(total);
  const auto& palette = RgbaPalette();
  std::uint32_t* out = rgba_.data();
  for (const DirtyRect& r : rects_) {
    const std::size_t run = static_cast<std::size_t>(r.x1 - r.x0 + 1);
    for (int y = r.y0; y <= r.y1; ++y) {
      const std::uint8_t* from = now + static_cast<std::size_t>(y) * width_ + r.x0;
      for (std::size_t i = 0; i < run; ++i) out[i] = palette[from[i]];
      out += run;
      std::memcpy(&shown_[static_cast<std::size_t>(y) * width_ + r.x0], from, run);
    }
  }
  return rects_;
}

}  // namespace vurn::web
