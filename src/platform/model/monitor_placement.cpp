#include "platform/model/monitor_placement.h"

#include <algorithm>

namespace vurn {

bool SameRect(const PixelRect& a, const PixelRect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool SameDisplay(const DisplayInfo& a, const DisplayInfo& b) {
  return a.name == b.name && SameRect(a.bounds, b.bounds);
}

std::vector<DisplayInfo> WhereLit(const std::vector<DisplayInfo>& displays,
                                  const std::vector<LitOutput>& lit) {
  std::vector<DisplayInfo> placed = displays;
  std::vector<bool> found(displays.size(), false);
  std::vector<bool> shown(lit.size(), false);
  auto place = [&](std::size_t d, std::size_t l) {
    placed[d].bounds = lit[l].rect;
    found[d] = shown[l] = true;
  };
  // At its place: the display as SDL knows it, perhaps in another mode. Mirrors share one.
  for (std::size_t d = 0; d < displays.size(); ++d) {
    for (std::size_t l = 0; l < lit.size() && !found[d]; ++l) {
      if (lit[l].rect.x == displays[d].bounds.x && lit[l].rect.y == displays[d].bounds.y)
        place(d, l);
    }
  }
  // Moved: SDL names a display after its output where the monitor gives no name of its
  // own; otherwise the parts left go to the displays left in turn.
  for (std::size_t d = 0; d < displays.size(); ++d) {
    for (std::size_t l = 0; l < lit.size() && !found[d]; ++l) {
      if (!shown[l] && lit[l].name == displays[d].name) place(d, l);
    }
  }
  for (std::size_t d = 0; d < displays.size(); ++d) {
    for (std::size_t l = 0; l < lit.size() && !found[d]; ++l) {
      if (!shown[l]) place(d, l);
    }
    if (!found[d]) placed[d].bounds.w = placed[d].bounds.h = 0;
  }
  return placed;
}

std::vector<int> DisplaysToCover(const std::vector<DisplayInfo>& displays) {
  std::vector<int> chosen;
  for (std::size_t i = 0; i < displays.size(); ++i) {
    const PixelRect& b = displays[i].bounds;
    if (b.w <= 0 || b.h <= 0) continue;
    const bool mirror = std::any_of(chosen.begin(), chosen.end(),
                                    [&](int c) { return SameRect(displays[c].bounds, b); });
    if (!mirror) chosen.push_back(static_cast<int>(i));
  }
  return chosen;
}

}  // namespace vurn
