#include "platform/model/frame_diff.h"

#include <algorithm>
#include <cstring>

namespace vurn {

std::vector<DirtyRect> ChangedRects(const std::uint8_t* shown, const std::uint8_t* now, int width,
                                    int height, const DirtyRect& within) {
  std::vector<DirtyRect> rects;
  if (within.Empty() || width <= 0 || height <= 0) return rects;
  const int x0 = std::max(within.x0, 0), x1 = std::min(within.x1, width - 1);
  const int y0 = std::max(within.y0, 0), y1 = std::min(within.y1, height - 1);
  if (x0 > x1 || y0 > y1) return rects;
  const int tx0 = x0 / kDiffTile, tx1 = x1 / kDiffTile;
  std::vector<bool> changed(static_cast<std::size_t>(tx1 - tx0 + 1));
  std::vector<std::size_t> open, stillOpen;  // rects that reach the bottom of the tile row above
  for (int ty = y0 / kDiffTile; ty <= y1 / kDiffTile; ++ty) {
    const int top = std::max(ty * kDiffTile, y0),
              bottom = std::min(ty * kDiffTile + kDiffTile - 1, y1);
    std::fill(changed.begin(), changed.end(), false);
    for (int y = top; y <= bottom; ++y) {
      const std::size_t line = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
      for (int tx = tx0; tx <= tx1; ++tx) {
        if (changed[tx - tx0]) continue;
        const int a = std::max(tx * kDiffTile, x0),
                  b = std::min(tx * kDiffTile + kDiffTile - 1, x1);
        changed[tx - tx0] =
            std::memcmp(shown + line + a, now + line + a, static_cast<std::size_t>(b - a + 1)) != 0;
      }
    }
    stillOpen.clear();
    for (int tx = tx0; tx <= tx1; ++tx) {
      if (!changed[tx - tx0]) continue;
      int end = tx;
      while (end < tx1 && changed[end + 1 - tx0]) ++end;
      const DirtyRect run{std::max(tx * kDiffTile, x0), top,
                          std::min(end * kDiffTile + kDiffTile - 1, x1), bottom};
      // The same columns as a run just above: one taller rectangle.
      const auto above = std::find_if(open.begin(), open.end(), [&](std::size_t i) {
        return rects[i].x0 == run.x0 && rects[i].x1 == run.x1;
      });
      if (above != open.end()) {
        rects[*above].y1 = bottom;
        stillOpen.push_back(*above);
      } else {
        rects.push_back(run);
        stillOpen.push_back(rects.size() - 1);
      }
      tx = end;
    }
    open.swap(stillOpen);
  }
  return rects;
}

}  // namespace vurn
