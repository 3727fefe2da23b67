/*
 * Takes each channel's shift from its mask, then widens a rectangle row by row.
 */
#include "platform/model/deep_pixels.h"

#include <bit>
#include <cstddef>

namespace vurn {

// A mask of 0x3FF00000 gives a shift of 20.
DeepPixels::DeepPixels(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
    : red_(std::countr_zero(red)), green_(std::countr_zero(green)), blue_(std::countr_zero(blue)) {}

void DeepPixels::Widen(const std::uint32_t* from, int fromPitch, std::uint32_t* to, int toPitch,
                       PixelRect area) const {
  for (int y = area.y; y < area.y + area.h; ++y) {
    // The cast comes before the multiplication, so y * fromPitch is not computed in int.
    const std::uint32_t* in = from + static_cast<std::ptrdiff_t>(y) * fromPitch + area.x;
    std::uint32_t* out = to + static_cast<std::ptrdiff_t>(y) * toPitch + area.x;
    for (int x = 0; x < area.w; ++x) out[x] = Widen(in[x]);
  }
}

}  // namespace vurn
