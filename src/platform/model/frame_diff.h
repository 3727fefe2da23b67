// What really changed between the frame last shown and the frame now. The screen only
// knows the bounding box of what was drawn since, and for the show's usual drawing (a
// box outline, two crossing lines, pixels dotted about) that box is mostly untouched
// inside; comparing against the frame shown narrows it to the pixels that differ, so a
// frame converts and sends only those.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/model/screen.h"

namespace vurn {

// Rows are compared a machine word at a time: eight colour indices, at x = 8k.
inline constexpr int kDiffCell = 8;

// The parts of `now` that differ from `shown` inside `within` (both frames `width` x
// `height` colour indices, row by row), as rectangles. Each row's changed cells are
// joined where they touch; a run joins the rectangle above it when it covers the same
// cells, so an outline's side becomes one tall, narrow rectangle rather than a band of
// rows. Each rectangle is then cut to the first and last column that differ in it.
// Nothing when nothing differs.
std::vector<DirtyRect> ChangedRects(const std::uint8_t* shown, const std::uint8_t* now, int width,
                                    int height, const DirtyRect& within);

}  // namespace vurn
