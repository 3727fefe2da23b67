#include "platform/web/web_frame.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/model/palette.h"

namespace vurn::web {
namespace {

// The palette as 32-bit pixels whose bytes lie R, G, B, A in memory, as ImageData wants.
const FrameChanges::Palette& RgbaPalette() {
  static const FrameChanges::Palette table = [] {
    FrameChanges::Palette t{};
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
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == outW_ && height == outH_) return;
  outW_ = width;
  outH_ = height;
  changes_.Invalidate();
}

const std::vector<PixelRect>& WebFrame::Take(Screen& screen) {
  changes_.Find(screen, outW_, outH_);
  put_.clear();
  if (changes_.Whole()) {
    picture_.assign(static_cast<std::size_t>(outW_) * outH_, RgbaPalette()[0]);
    if (outW_ > 0 && outH_ > 0) {
      changes_.DrawWhole(screen, RgbaPalette(), picture_.data(), outW_);
      put_.push_back({0, 0, outW_, outH_});
    }
  } else {
    changes_.DrawAreas(screen, RgbaPalette(), picture_.data(), outW_, changes_.Areas());
    put_ = changes_.Sent();
  }
  changes_.Shown(screen);
  return put_;
}

std::vector<std::uint32_t> WebFrame::Whole() const {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(outW_) * outH_, RgbaPalette()[0]);
  PictureScaler scaler;
  scaler.Layout(Width(), Height(), outW_, outH_);
  const std::vector<std::uint8_t>& shown = changes_.ShownPixels();
  if (!shown.empty()) scaler.Convert(shown.data(), RgbaPalette(), out.data(), outW_, scaler.Picture());
  return out;
}

}  // namespace vurn::web
