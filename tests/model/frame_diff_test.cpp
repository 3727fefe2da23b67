// Narrowing a frame's dirty box to the tiles that really differ from the frame shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/model/frame_diff.h"

namespace vurn {
namespace {

constexpr int kW = 640, kH = 480;
using Frame = std::vector<std::uint8_t>;

bool Inside(const DirtyRect& r, int x, int y) {
  return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
}

// Every difference inside `within` is covered; nothing outside it is; every tile a rect
// covers holds a difference (so a rect is never bigger than it must be).
void ExpectExact(const Frame& shown, const Frame& now, const DirtyRect& within,
                 const std::vector<DirtyRect>& rects) {
  for (int y = within.y0; y <= within.y1; ++y) {
    for (int x = within.x0; x <= within.x1; ++x) {
      if (shown[y * kW + x] == now[y * kW + x]) continue;
      bool covered = false;
      for (const auto& r : rects) covered = covered || Inside(r, x, y);
      ASSERT_TRUE(covered) << x << "," << y;
    }
  }
  for (const auto& r : rects) {
    ASSERT_TRUE(r.x0 >= within.x0 && r.x1 <= within.x1 && r.y0 >= within.y0 && r.y1 <= within.y1);
    for (int ty = r.y0 / kDiffTile; ty <= r.y1 / kDiffTile; ++ty) {
      for (int tx = r.x0 / kDiffTile; tx <= r.x1 / kDiffTile; ++tx) {
        bool differs = false;
        for (int y = std::max(ty * kDiffTile, r.y0);
             y <= std::min(ty * kDiffTile + kDiffTile - 1, r.y1); ++y) {
          for (int x = std::max(tx * kDiffTile, r.x0);
               x <= std::min(tx * kDiffTile + kDiffTile - 1, r.x1); ++x) {
            differs = differs || shown[y * kW + x] != now[y * kW + x];
          }
        }
        ASSERT_TRUE(differs) << "tile " << tx << "," << ty << " has no change";
      }
    }
  }
}

TEST(ChangedRects, NothingChangedNothingToShow) {
  const Frame a(kW * kH, 3);
  EXPECT_TRUE(ChangedRects(a.data(), a.data(), kW, kH, {0, 0, kW - 1, kH - 1}).empty());
  EXPECT_TRUE(ChangedRects(a.data(), a.data(), kW, kH, DirtyRect{}).empty());
}

TEST(ChangedRects, OnePixelIsItsTileCutToTheDirtyBox) {
  Frame shown(kW * kH, 0), now = shown;
  now[100 * kW + 37] = 9;
  const auto rects = ChangedRects(shown.data(), now.data(), kW, kH, {35, 99, 60, 100});
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].x0, 35);
  EXPECT_EQ(rects[0].x1, 47);
  EXPECT_EQ(rects[0].y0, 99);
  EXPECT_EQ(rects[0].y1, 100);
}

TEST(ChangedRects, ABoxOutlineIsItsBorderNotItsInside) {
  // The title's flashing frame: (1, 1) to (327, 188) in a new colour.
  Frame shown(kW * kH, 0), now = shown;
  for (int x = 1; x <= 327; ++x) now[1 * kW + x] = now[188 * kW + x] = 5;
  for (int y = 1; y <= 188; ++y) now[y * kW + 1] = now[y * kW + 327] = 5;
  const DirtyRect box{1, 1, 327, 188};
  const auto rects = ChangedRects(shown.data(), now.data(), kW, kH, box);
  ExpectExact(shown, now, box, rects);
  long area = 0;
  for (const auto& r : rects) area += static_cast<long>(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1);
  EXPECT_LT(area, 327L * 188 * 35 / 100);
  // Top and bottom rows, and the two sides each joined down into one.
  EXPECT_EQ(rects.size(), 4u);
}

TEST(ChangedRects, ChangesOutsideTheDirtyBoxAreNotLookedAt) {
  Frame shown(kW * kH, 0), now = shown;
  now[10 * kW + 10] = 1;
  EXPECT_TRUE(ChangedRects(shown.data(), now.data(), kW, kH, {100, 100, 200, 200}).empty());
}

TEST(ChangedRects, ScatteredChangesAreCoveredExactly) {
  std::mt19937 rng(5);
  for (int round = 0; round < 30; ++round) {
    Frame shown(kW * kH);
    for (auto& v : shown) v = static_cast<std::uint8_t>(rng() % 4);
    Frame now = shown;
    const int changes = 1 + static_cast<int>(rng() % 200);
    for (int i = 0; i < changes; ++i) now[rng() % (kW * kH)] ^= 1;
    DirtyRect within;
    within.x0 = static_cast<int>(rng() % kW);
    within.y0 = static_cast<int>(rng() % kH);
    within.x1 = within.x0 + static_cast<int>(rng() % (kW - within.x0));
    within.y1 = within.y0 + static_cast<int>(rng() % (kH - within.y0));
    ExpectExact(shown, now, within, ChangedRects(shown.data(), now.data(), kW, kH, within));
  }
}

}  // namespace
}  // namespace vurn
