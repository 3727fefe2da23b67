/*
 * Reduces a list of changed rectangles to one box when it is longer than the caller allows.
 */
#include "platform/model/rect_list.h"

#include <algorithm>

namespace vurn {

PixelRect BoundingBox(const std::vector<PixelRect>& rects) {
  PixelRect all;
  for (const PixelRect& r : rects) {
    if (r.Empty()) continue;
    if (all.Empty()) {
      all = r;
      continue;
    }
    // Right and bottom edges are taken before x and y move, because w and h still count from the
    // old corner.
    const int x1 = std::max(all.x + all.w, r.x + r.w), y1 = std::max(all.y + all.h, r.y + r.h);
    all.x = std::min(all.x, r.x);
    all.y = std::min(all.y, r.y);
    all.w = x1 - all.x;
    all.h = y1 - all.y;
  }
  return all;
}

std::vector<PixelRect> RectsToSend(const std::vector<PixelRect>& rects, std::size_t most) {
  if (rects.size() <= most) return rects;
  return {BoundingBox(rects)};
}

}  // namespace vurn
