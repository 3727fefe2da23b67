// Widening 8-bit channels to a screen of 10 bits a channel: every level keeps its place
// on the scale (0 and 255 at the ends), each channel lands under its own mask whatever
// the order, and only the area asked for is written.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/model/deep_pixels.h"

namespace vurn {
namespace {

constexpr std::uint32_t kHigh = 0x3FF00000, kMiddle = 0x000FFC00, kLow = 0x000003FF;

TEST(DeepPixels, WidensEachChannelIntoItsMask) {
  const DeepPixels rgb(kHigh, kMiddle, kLow), bgr(kLow, kMiddle, kHigh);
  const struct Case {
    const char* what;
    std::uint32_t in, rgbOut, bgrOut;
  } cases[] = {
      {"black", 0x000000, 0, 0},
      {"white: the top of the 10-bit scale", 0xFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF},
      {"red", 0xFF0000, kHigh, kLow},
      {"green", 0x00FF00, kMiddle, kMiddle},
      {"blue", 0x0000FF, kLow, kHigh},
      {"a middle grey: 0x80 is 0x202 of 0x3FF", 0x808080, 0x20280A02, 0x20280A02},
      {"the lowest level above black", 0x010000, 0x004 << 20, 0x004},
      {"the spare top byte is not colour", 0xFF000000, 0, 0},
      {"brown (0xAA5500)", 0xAA5500, (0x2AAu << 20) | (0x155u << 10), (0x155u << 10) | 0x2AAu},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rgb.Widen(c.in), c.rgbOut) << c.what;
    EXPECT_EQ(bgr.Widen(c.in), c.bgrOut) << c.what;
  }
}

TEST(DeepPixels, WidensOnlyTheAreaAskedFor) {
  // A 6x4 picture drawn at 8 bits, widened into a screen image whose rows are longer.
  const int w = 6, h = 4, fromPitch = 6, toPitch = 8;
  std::vector<std::uint32_t> from(static_cast<std::size_t>(fromPitch * h));
  for (std::size_t i = 0; i < from.size(); ++i) from[i] = 0x010101u * static_cast<std::uint32_t>(i);
  constexpr std::uint32_t kUntouched = 0xDEADBEEF;
  std::vector<std::uint32_t> to(static_cast<std::size_t>(toPitch * h), kUntouched);
  const DeepPixels deep(kHigh, kMiddle, kLow);
  const PixelRect area{2, 1, 3, 2};
  deep.Widen(from.data(), fromPitch, to.data(), toPitch, area);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool inside = x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h;
      const std::uint32_t got = to[static_cast<std::size_t>(y * toPitch + x)];
      const std::uint32_t want =
          inside ? deep.Widen(from[static_cast<std::size_t>(y * fromPitch + x)]) : kUntouched;
      EXPECT_EQ(got, want) << "at " << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace vurn
