// The parts of an output a frame changed, as the output is told them: the one rule for
// every host. Each rectangle is a request of its own (to a window system, or a put of
// pixels on the browser's canvas) and each one a buffer keeps in its list of what it
// missed: pixel snow would make hundreds, so past a few they go as the one box around
// them, while a few boxes apart each go on their own, not as the box around them all.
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
