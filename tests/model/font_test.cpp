#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/model/font.h"

namespace vurn::font {
namespace {

using Rows = std::vector<std::uint8_t>;

Rows Rows8x16(unsigned char c) {
  const auto g = Glyph8x16(c);
  return {g.begin(), g.end()};
}

Rows Rows8x8(unsigned char c) {
  const auto g = Glyph8x8(c);
  return {g.begin(), g.end()};
}

struct Size {
  const char* name;
  int height;
  Rows (*glyph)(unsigned char);
};

class EachSize : public testing::TestWithParam<Size> {};

bool Blank(const Rows& rows) {
  for (const auto r : rows) {
    if (r != 0) return false;
  }
  return true;
}

// Rows [first, last] that hold ink; {-1, -1} when there are none.
std::pair<int, int> InkRows(const Rows& rows) {
  int first = -1, last = -1;
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    if (rows[y] == 0) continue;
    if (first < 0) first = y;
    last = y;
  }
  return {first, last};
}

// Twice the mean column of a row's ink, column 0 the leftmost pixel.
int DoubledCentre(std::uint8_t row) {
  int sum = 0;
  for (int x = 0; x < 8; ++x) sum += (row >> (7 - x)) & 1 ? x : 0;
  return 2 * sum / std::popcount(row);
}

// The longest run of rows with ink in one column.
int LongestVerticalRun(const Rows& rows) {
  int best = 0;
  for (int x = 0; x < 8; ++x) {
    int run = 0;
    for (const auto r : rows) {
      run = (r >> (7 - x)) & 1 ? run + 1 : 0;
      best = std::max(best, run);
    }
  }
  return best;
}

TEST_P(EachSize, InkExactlyOnPrintableCharactersOtherThanSpace) {
  for (int c = 0; c < 256; ++c) {
    const Rows rows = GetParam().glyph(static_cast<unsigned char>(c));
    ASSERT_EQ(static_cast<int>(rows.size()), GetParam().height);
    const bool inked = c > ' ' && c <= '~';
    EXPECT_EQ(!Blank(rows), inked) << "code " << c;
  }
}

TEST_P(EachSize, PrintableGlyphsAreAllDifferent) {
  // Compared pair by pair rather than ordered in a std::set: GCC 12 at -O3 warns falsely
  // (-Wstringop-overread) about the ordering of byte vectors.
  std::vector<Rows> seen;
  for (int c = ' '; c <= '~'; ++c) {
    const Rows rows = GetParam().glyph(static_cast<unsigned char>(c));
    for (std::size_t e = 0; e < seen.size(); ++e) {
      EXPECT_NE(rows, seen[e]) << "'" << static_cast<char>(c) << "' repeats the glyph of '"
                               << static_cast<char>(' ' + e) << "'";
    }
    seen.push_back(rows);
  }
}

// Where a character's ink lies, in quarters of the cell height: rows [from, to).
struct Band {
  char c;
  int from_quarter;
  int to_quarter;
};

TEST_P(EachSize, InkSitsInTheRightRows) {
  constexpr Band kBands[] = {
      {'_', 3, 4},  {'-', 1, 3}, {'=', 1, 3}, {'^', 0, 2},
      {'\'', 0, 2}, {'"', 0, 2}, {'.', 2, 4}, {',', 2, 4},
  };
  const int h = GetParam().height;
  for (const auto& b : kBands) {
    const auto [first, last] = InkRows(GetParam().glyph(static_cast<unsigned char>(b.c)));
    EXPECT_GE(first, b.from_quarter * h / 4) << "'" << b.c << "'";
    EXPECT_LT(last, b.to_quarter * h / 4) << "'" << b.c << "'";
  }
}

TEST_P(EachSize, StrokesStandUpright) {
  for (const char c : {'|', 'l', 'I'}) {
    EXPECT_GE(LongestVerticalRun(GetParam().glyph(static_cast<unsigned char>(c))),
              GetParam().height / 2)
        << "'" << c << "'";
  }
  EXPECT_LE(LongestVerticalRun(GetParam().glyph('-')), 1);
}

// Left and right kept apart: the middle row of each of these lies to one side of its top row.
TEST_P(EachSize, ShapesAreNotMirrored) {
  struct Lean {
    char c;
    bool middle_right_of_top;
  };
  constexpr Lean kLeans[] = {{'/', false}, {'\\', true}, {'<', false},
                             {'>', true},  {'(', false}, {')', true}};
  for (const auto& l : kLeans) {
    const Rows rows = GetParam().glyph(static_cast<unsigned char>(l.c));
    const auto [first, last] = InkRows(rows);
    ASSERT_GE(first, 0) << "'" << l.c << "'";
    const int middle = (first + last) / 2;
    const int top = DoubledCentre(rows[first]), mid = DoubledCentre(rows[middle]);
    EXPECT_NE(mid, top) << "'" << l.c << "'";
    EXPECT_EQ(mid > top, l.middle_right_of_top) << "'" << l.c << "'";
  }
}

INSTANTIATE_TEST_SUITE_P(Font, EachSize,
                         testing::Values(Size{"Cell8x16", 16, Rows8x16},
                                         Size{"Cell8x8", 8, Rows8x8}),
                         [](const auto& p) { return std::string(p.param.name); });

// The 5x8 glyphs sit in columns 2..6: nothing in 0, 1 or 7, and the glyphs together use all five.
TEST(Font, Cells8x8HoldTheGlyphInColumnsTwoToSix) {
  std::uint8_t used = 0;
  for (int c = ' '; c <= '~'; ++c) {
    for (const auto r : Glyph8x8(static_cast<unsigned char>(c))) {
      EXPECT_EQ(r & 0xC1, 0) << "'" << static_cast<char>(c) << "'";
      used |= r;
    }
  }
  EXPECT_EQ(used, 0x3E);
}

// One glyph per size drawn out in full, '#' for ink: catches rows or columns slid by one,
// which keep every shape above intact.
Rows Picture(std::initializer_list<const char*> lines) {
  Rows rows;
  for (const char* line : lines) {
    std::uint8_t r = 0;
    for (int x = 0; x < 8; ++x) r = static_cast<std::uint8_t>(r << 1 | (line[x] == '#'));
    rows.push_back(r);
  }
  return rows;
}

TEST(Font, LetterQMatchesSpleenPixelForPixel) {
  EXPECT_EQ(Rows8x16('q'),
            Picture({"........", "........", "........", "........", "........", ".######.",
                     "##...##.", "##...##.", "##...##.", "##...##.", "##...##.", ".######.",
                     ".....##.", ".....##.", ".....##.", "........"}));
  EXPECT_EQ(Rows8x8('q'), Picture({"........", "........", "...###..", "..#..#..", "..#..#..",
                                   "...###..", ".....#..", ".....#.."}));
}

}  // namespace
}  // namespace vurn::font
