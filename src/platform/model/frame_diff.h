// What really changed between the frame last shown and the frame now. The screen only
// knows the bounding box of what was drawn since, and for the show's usual drawing (a
// box outline, two crossing lines, pixels dotted about) that box is mostly untouched
// inside; comparing against the frame shown narrows it to the tiles that differ, so a
// frame converts and sends only those.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/model/screen.h"

namespace vurn {

inline constexpr int kDiffTile = 16;  // source pixels, each way

// The parts of `now` that differ from `shown` inside `within` (both frames `width` x
// `height` colour indices, row by row), as rectangles: the 16x16 tiles holding a
// difference, joined along each row of tiles and then down where they line up, cut to
// `within`. Nothing when nothing differs.
std::vector<DirtyRect> ChangedRects(const std::uint8_t* shown, const std::uint8_t* now, int width,
                                    int height, const DirtyRect& within);

}  // namespace vurn
