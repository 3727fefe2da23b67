#include "platform/model/frame_changes.h"

#include <algorithm>
#include <cstring>

#include "platform/model/frame_diff.h"
#include "platform/model/rect_list.h"

namespace vurn {
namespace {

// A picture of nothing but colour 0 (the screen just after a change of mode): the bars'
// fill has drawn it already.
bool AllBlack(const std::vector<std::uint8_t>& pixels) {
  return pixels.empty() ||
         (pixels[0] == 0 && std::memcmp(pixels.data(), pixels.data() + 1, pixels.size() - 1) == 0);
}

}  // namespace

bool FrameChanges::Changed(Screen& screen) {
  dirty_.Add(screen.TakeDirty());
  return whole_ || screen.ModeGeneration() != shownGeneration_ || !dirty_.Empty();
}

void FrameChanges::Find(Screen& screen, int w, int h) {
  Changed(screen);
  if (w != outW_ || h != outH_ || screen.ModeGeneration() != shownGeneration_ ||
      screen.Mode() != shownMode_ || scaler_.SourceWidth() != screen.Width() ||
      scaler_.SourceHeight() != screen.Height()) {
    whole_ = true;
  }
  if (whole_) {
    outW_ = w;
    outH_ = h;
    shownGeneration_ = screen.ModeGeneration();
    shownMode_ = screen.Mode();
    scaler_.Layout(screen.Width(), screen.Height(), w, h);
  }
  changed_.clear();
  areas_.clear();
  sent_.clear();
  if (whole_ || dirty_.Empty() || shown_.size() != screen.Pixels().size()) return;
  changed_ = ChangedRects(shown_.data(), screen.Pixels().data(), screen.Width(), screen.Height(),
                          dirty_);
  for (const DirtyRect& r : changed_) {
    const PixelRect area = scaler_.Affected(r);
    if (!area.Empty()) areas_.push_back(area);
  }
  sent_ = RectsToSend(areas_);
}

void FrameChanges::DrawWhole(const Screen& screen, const Palette& palette, std::uint32_t* out,
                             int pitch) const {
  const PixelRect p = scaler_.Picture();
  auto fill = [&](int x, int y, int width, int height) {
    for (int row = y; row < y + height; ++row)
      std::fill_n(out + static_cast<std::ptrdiff_t>(row) * pitch + x, width, palette[0]);
  };
  if (AllBlack(screen.Pixels())) {
    // Nothing but colour 0 (or no mode yet): the picture is as black as the bars.
    fill(0, 0, outW_, outH_);
    return;
  }
  // The bars beside the picture; the picture itself is converted over.
  fill(0, 0, outW_, p.y);
  fill(0, p.y + p.h, outW_, outH_ - p.y - p.h);
  fill(0, p.y, p.x, p.h);
  fill(p.x + p.w, p.y, outW_ - p.x - p.w, p.h);
  scaler_.Convert(screen.Pixels().data(), palette, out, pitch, p);
}

void FrameChanges::DrawAreas(const Screen& screen, const Palette& palette, std::uint32_t* out,
                             int pitch, const std::vector<PixelRect>& areas) const {
  for (const PixelRect& r : areas) scaler_.Convert(screen.Pixels().data(), palette, out, pitch, r);
}

void FrameChanges::Shown(const Screen& screen) {
  const std::vector<std::uint8_t>& now = screen.Pixels();
  if (whole_ || shown_.size() != now.size()) {
    shown_ = now;
  } else {
    // Outside the parts that changed, what is shown is what is there.
    for (const DirtyRect& r : changed_) {
      for (int y = r.y0; y <= r.y1; ++y) {
        const auto from = static_cast<std::ptrdiff_t>(y) * screen.Width() + r.x0;
        std::copy(now.begin() + from, now.begin() + from + (r.x1 - r.x0 + 1),
                  shown_.begin() + from);
      }
    }
  }
  changed_.clear();
  dirty_ = {};
  whole_ = false;
}

}  // namespace vurn
