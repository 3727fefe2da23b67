// Narrowing a frame's dirty box to the pixels that really differ from the frame shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/model/frame_diff.h"

namespace vurn {
namespace {

using Frame = std::vector<std::uint8_t>;

// Both bounds are inclusive: a box with equal corners holds one pixel, and a default box, whose
// far corner is at -1, holds none.
bool Inside(const DirtyRect& r, int x, int y) {
  return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
}

// A blank follows each rectangle, the last one too, so the expected strings below end in one. They
// also fix the order in which the rectangles come back, not just the set.
std::string Describe(const std::vector<DirtyRect>& rects) {
  std::ostringstream out;
  for (const auto& r : rects) out << r.x0 << "," << r.y0 << ".." << r.x1 << "," << r.y1 << " ";
  return out.str();
}

// Every difference inside `within` is covered by exactly one rect, and nothing outside
// `within` is; no pixel lies in two rects; a rect is no bigger than it must be: each of
// its rows holds a difference in every 8-pixel cell it touches, and its first and last
// columns each hold one.
void ExpectExact(const Frame& shown, const Frame& now, int w, const DirtyRect& within,
                 const std::vector<DirtyRect>& rects) {
  // The height comes from the buffer, so `now` must hold whole rows of `w` pixels.
  const int h = static_cast<int>(now.size()) / w;
  auto differs = [&](int x, int y) { return shown[y * w + x] != now[y * w + x]; };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int covering = 0;
      for (const auto& r : rects) covering += Inside(r, x, y) ? 1 : 0;
      // Checked at every pixel of the frame, changed or not, because two rectangles may not
      // overlap even over unchanged pixels. Only the check below is limited to changed pixels
      // inside `within`.
      ASSERT_LE(covering, 1) << x << "," << y << " in " << Describe(rects);
      if (Inside(within, x, y) && differs(x, y)) {
        ASSERT_EQ(covering, 1) << x << "," << y << " not in " << Describe(rects);
      }
    }
  }
  for (const auto& r : rects) {
    ASSERT_TRUE(r.x0 >= within.x0 && r.x1 <= within.x1 && r.y0 >= within.y0 && r.y1 <= within.y1)
        << Describe({r});
    // Collected over all rows of the rectangle, since the two edges may be earned by different
    // rows: in 2,0..5,1 the left column differs only in row 0 and the right column only in row 1.
    bool leftDiffers = false, rightDiffers = false;
    for (int y = r.y0; y <= r.y1; ++y) {
      leftDiffers = leftDiffers || differs(r.x0, y);
      rightDiffers = rightDiffers || differs(r.x1, y);
      // Cells are counted from column 0 of the frame, not from the rectangle's left edge. A
      // rectangle over columns 6 to 8 touches cells 0 and 1, and the clipping below looks for a
      // change in 6..7 and then in 8..8.
      for (int c = r.x0 / kDiffCell; c <= r.x1 / kDiffCell; ++c) {
        bool cellDiffers = false;
        for (int x = std::max(c * kDiffCell, r.x0); x <= std::min(c * kDiffCell + 7, r.x1); ++x)
          cellDiffers = cellDiffers || differs(x, y);
        ASSERT_TRUE(cellDiffers) << "cell " << c << " of row " << y << " in " << Describe({r});
      }
    }
    ASSERT_TRUE(leftDiffers && rightDiffers) << Describe({r});
  }
}

// Small pictures drawn as text: '.' is unchanged, anything else a changed pixel.
struct Case {
  // The first row sets the frame's width; in a shorter row the pixels past its end count as
  // unchanged.
  const char* what;
  std::vector<std::string> rows;
  DirtyRect within;  // empty: the whole frame
  std::string expected;
};

TEST(ChangedRects, SmallPictures) {
  const std::vector<Case> cases = {
      {"nothing changed", {"........", "........"}, {}, ""},
      {"one pixel is itself", {"..........", "...X......", ".........."}, {}, "3,1..3,1 "},
      {"two rows of one cell join, cut to the columns that differ",
       {"..X.....", ".....X.."},
       {},
       "2,0..5,1 "},
      {"touching cells make one run", {".......XX......."}, {}, "7,0..8,0 "},
      {"cells apart stay apart", {"X................X"}, {}, "0,0..0,0 17,0..17,0 "},
      {"a run joins the one above only over the same cells",
       {"X.......................", "X...................X...", "X...................X..."},
       {},
       "0,0..0,2 20,1..20,2 "},
      {"a wider run below starts a rectangle of its own",
       {"X..........", "X..........", "XXXXXXXXXXX"},
       {},
       "0,0..0,1 0,2..10,2 "},
      {"the last cell of a row that is no whole number of cells",
       {"............X"},
       {},
       "12,0..12,0 "},
      {"changes outside the dirty box are not looked at",
       {"X.....X.X.....X", "X.....X.X.....X"},
       {7, 0, 7, 1},
       ""},
      {"a dirty box that cuts cells", {"X.....XXX.....X"}, {5, 0, 9, 0}, "6,0..8,0 "},
  };
  for (const Case& c : cases) {
    const int w = static_cast<int>(c.rows[0].size()), h = static_cast<int>(c.rows.size());
    // Both frames start out filled with 4 and a marked pixel becomes 5 in `now` alone, so the
    // picture is exactly the set of differences.
    Frame shown(static_cast<std::size_t>(w * h), 4), now = shown;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (x < static_cast<int>(c.rows[y].size()) && c.rows[y][x] != '.') now[y * w + x] = 5;
      }
    }
    // An empty box stands for the whole frame here, so this table cannot try a truly empty one;
    // the next test does.
    const DirtyRect within = c.within.Empty() ? DirtyRect{0, 0, w - 1, h - 1} : c.within;
    const auto rects = ChangedRects(shown.data(), now.data(), w, h, within);
    EXPECT_EQ(Describe(rects), c.expected) << c.what;
    ExpectExact(shown, now, w, within, rects);
  }
}

// Every pixel differs, so an empty result can only be due to the box: first one with no pixels,
// then one that lies wholly beyond the 8 by 8 frame.
TEST(ChangedRects, AnEmptyDirtyBoxLooksAtNothing) {
  Frame shown(64, 0), now(64, 1);
  EXPECT_TRUE(ChangedRects(shown.data(), now.data(), 8, 8, DirtyRect{}).empty());
  EXPECT_TRUE(ChangedRects(shown.data(), now.data(), 8, 8, {20, 20, 30, 30}).empty());
}

TEST(ChangedRects, ABoxOutlineIsItsFourSides) {
  // The title's flashing frame: (1, 1) to (327, 188) in a new colour.
  constexpr int kW = 640, kH = 480;
  Frame shown(kW * kH, 0), now = shown;
  for (int x = 1; x <= 327; ++x) now[1 * kW + x] = now[188 * kW + x] = 5;
  for (int y = 1; y <= 188; ++y) now[y * kW + 1] = now[y * kW + 327] = 5;
  const DirtyRect box{1, 1, 327, 188};
  const auto rects = ChangedRects(shown.data(), now.data(), kW, kH, box);
  // Rows 1 and 188 change in cells 0 to 40, the rows between only in cells 0 and 40 (327 / 8 =
  // 40). The different cells end the top side after one row and make the bottom side start afresh,
  // so the upright sides run from 2 to 187.
  EXPECT_EQ(Describe(rects), "1,1..327,1 1,2..1,187 327,2..327,187 1,188..327,188 ");
}

TEST(ChangedRects, ScatteredChangesAreCoveredExactly) {
  // A fixed seed gives the same frames on each run, so a failure can be repeated.
  std::mt19937 rng(5);
  // Widths that are whole numbers of cells, one that leaves a partial cell of 5 pixels, and a
  // single column.
  for (const int w : {640, 320, 13, 1}) {
    const int h = w == 1 ? 50 : 120;
    for (int round = 0; round < 20; ++round) {
      Frame shown(static_cast<std::size_t>(w * h));
      for (auto& v : shown) v = static_cast<std::uint8_t>(rng() % 4);
      Frame now = shown;
      // Lone pixels, and short strokes across and down, as the show draws them.
      const int changes = 1 + static_cast<int>(rng() % 120);
      for (int i = 0; i < changes; ++i) {
        const int x = static_cast<int>(rng() % w), y = static_cast<int>(rng() % h);
        const int length = 1 + static_cast<int>(rng() % 20);
        const bool across = rng() % 2 == 0;
        for (int k = 0; k < length; ++k) {
          const int px = across ? std::min(x + k, w - 1) : x,
                    py = across ? y : std::min(y + k, h - 1);
          // Flipping the lowest bit means a pixel hit twice is unchanged again. A stroke that
          // reaches the edge keeps flipping its last pixel, so whether that one differs depends on
          // how often it was hit.
          now[py * w + px] ^= 1;
        }
      }
      DirtyRect within;
      within.x0 = static_cast<int>(rng() % w);
      within.y0 = static_cast<int>(rng() % h);
      // The remainder runs from 0 to w - x0 - 1, so x1 lies between x0 and w - 1: the box is never
      // empty and never leaves the frame. The divisor is at least 1 because x0 is below w.
      within.x1 = within.x0 + static_cast<int>(rng() % (w - within.x0));
      within.y1 = within.y0 + static_cast<int>(rng() % (h - within.y0));
      ExpectExact(shown, now, w, within, ChangedRects(shown.data(), now.data(), w, h, within));
    }
  }
}

}  // namespace
}  // namespace vurn
