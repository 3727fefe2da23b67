// What a window system is told a frame changed: a few rectangles as they are, many as
// the one box around them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/model/rect_list.h"

namespace vurn {
namespace {

std::string Describe(const std::vector<PixelRect>& rects) {
  std::string text;
  for (const PixelRect& r : rects) {
    text += std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" +
            std::to_string(r.y) + "; ";
  }
  return text;
}

// `n` one-pixel dots on a diagonal from (x, y), one every 3 pixels.
std::vector<PixelRect> Dots(int n, int x, int y) {
  std::vector<PixelRect> dots;
  for (int i = 0; i < n; ++i) dots.push_back({x + 3 * i, y + 3 * i, 1, 1});
  return dots;
}

TEST(RectsToSend, AFewAsTheyAreManyAsTheirBox) {
  std::vector<PixelRect> withEmpty = Dots(kMostRectsSent, 10, 10);
  withEmpty.push_back({500, 500, 0, 7});  // nothing there: must not stretch the box
  const struct Case {
    const char* what;
    std::vector<PixelRect> rects;
    std::vector<PixelRect> sent;
  } cases[] = {
      {"none", {}, {}},
      {"one", {{4, 5, 6, 7}}, {{4, 5, 6, 7}}},
      {"as many as may go, kept apart", Dots(kMostRectsSent, 0, 0), Dots(kMostRectsSent, 0, 0)},
      {"one more: the box around them", Dots(kMostRectsSent + 1, 2, 1),
       {{2, 1, 3 * static_cast<int>(kMostRectsSent) + 1, 3 * static_cast<int>(kMostRectsSent) + 1}}},
      {"an empty one among many adds nothing to the box", withEmpty,
       {{10, 10, 3 * static_cast<int>(kMostRectsSent) - 2, 3 * static_cast<int>(kMostRectsSent) - 2}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(RectsToSend(c.rects)), Describe(c.sent)) << c.what;
}

TEST(BoundingBox, HoldsEveryRectangleAndNoMore) {
  const struct Case {
    const char* what;
    std::vector<PixelRect> rects;
    PixelRect box;
  } cases[] = {
      {"none", {}, {0, 0, 0, 0}},
      {"only empty ones", {{3, 3, 0, 0}, {9, 1, 5, 0}}, {0, 0, 0, 0}},
      {"one inside another", {{0, 0, 10, 10}, {2, 2, 3, 3}}, {0, 0, 10, 10}},
      {"apart, the later one above and left", {{50, 40, 10, 5}, {5, 8, 2, 2}}, {5, 8, 55, 37}},
      {"touching edges", {{0, 0, 4, 4}, {4, 4, 4, 4}}, {0, 0, 8, 8}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Describe({BoundingBox(c.rects)}), Describe({c.box})) << c.what;
}

}  // namespace
}  // namespace vurn
