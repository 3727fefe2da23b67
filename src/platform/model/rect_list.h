// The parts of a window a frame changed, as a window system is told them. Each
// rectangle is a request of its own to the window system (and each one a buffer keeps
// in its list of what it missed): pixel snow would make hundreds, so past a few they go
// as the one box around them.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/model/picture_scaler.h"

namespace vurn {

// More rectangles than this go as their bounding box.
constexpr std::size_t kMostRectsSent = 32;

// The smallest rectangle holding all of `rects`; empty ones add nothing, and it is empty
// when all are.
PixelRect BoundingBox(const std::vector<PixelRect>& rects);

// `rects` as they are, or, when there are more than `most`, their bounding box alone.
std::vector<PixelRect> RectsToSend(const std::vector<PixelRect>& rects,
                                   std::size_t most = kMostRectsSent);

}  // namespace vurn
