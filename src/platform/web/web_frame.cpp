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

void WebFrame::SetOutput(int width, int height) {
  if (width == outW_ && height == outH_) return;
  outW_ = std::max(width, 0);
  outH_ = std::max(height, 0);
  whole_ = true;
}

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
    scaler_.Layout(width_, height_, outW_, outH_);
    picture_.assign(static_cast<std::size_t>(outW_) * outH_, RgbaPalette()[0]);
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
  for (const DirtyRect& r : rects_) {
    const std::size_t run = static_cast<std::size_t>(r.x1 - r.x0 + 1);
    for (int y = r.y0; y <= r.y1; ++y) {
      const std::size_t at = static_cast<std::size_t>(y) * width_ + r.x0;
      std::memcpy(&shown_[at], now + at, run);
    }
  }
  // The canvas's pixels that read the changed ones, and the box around them all.
  int x0 = outW_, y0 = outH_, x1 = 0, y1 = 0;
  for (const DirtyRect& r : rects_) {
    const PixelRect area = scaler_.Affected(r);
    if (area.Empty()) continue;
    scaler_.Convert(shown_.data(), RgbaPalette(), picture_.data(), outW_, area);
    x0 = std::min(x0, area.x);
    y0 = std::min(y0, area.y);
    x1 = std::max(x1, area.x + area.w);
    y1 = std::max(y1, area.y + area.h);
  }
  changed_ = x1 > x0 ? PixelRect{x0, y0, x1 - x0, y1 - y0} : PixelRect{};
  return rects_;
}

std::vector<std::uint32_t> WebFrame::Whole() const {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(outW_) * outH_, RgbaPalette()[0]);
  PictureScaler scaler;
  scaler.Layout(width_, height_, outW_, outH_);
  if (!shown_.empty()) scaler.Convert(shown_.data(), RgbaPalette(), out.data(), outW_, scaler.Picture());
  return out;
}

}  // namespace vurn::web
