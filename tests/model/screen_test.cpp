/*
 * Draws on a Screen and reads back its pixels, current point, text cursor and dirty box, then
 * checks the default palette. The Screen tests set a mode before drawing, because the mode fixes
 * the size, the reduction of colours and the text cells. Drawing calls return the number of pixels
 * written after clipping, whereas the current point moves to the end that was asked for, even off
 * the screen.
 */
#include <gtest/gtest.h>

#include "platform/model/palette.h"
#include "platform/model/screen.h"

namespace vurn {
namespace {

// Counts over the whole picture, so a total also catches pixels that landed where none belong.
int CountColour(const Screen& s, std::uint8_t c) {
  int n = 0;
  for (const auto p : s.Pixels()) n += p == c;
  return n;
}

TEST(Screen, RealModeChangeClearsAndCentres) {
  Screen s;
  EXPECT_TRUE(s.SetMode(ScreenMode::Vga12h));
  EXPECT_EQ(s.Pixels().size(), 640u * 480u);
  EXPECT_EQ(s.CurrentPoint(), (Point{320, 240}));
  // The line and the cursor move leave something for the next mode change to undo: pixels, current
  // point and cursor.
  s.DrawLine({0, 0}, {10, 0}, 4);
  s.LocateCursor(5, 7);
  EXPECT_TRUE(s.SetMode(ScreenMode::Vga13h));
  EXPECT_EQ(s.Pixels().size(), 320u * 200u);
  EXPECT_EQ(CountColour(s, 0), 320 * 200);
  EXPECT_EQ(s.CurrentPoint(), (Point{160, 100}));
  EXPECT_EQ(s.CursorRow(), 1);
  EXPECT_EQ(s.CursorColumn(), 1);
}

TEST(Screen, SameModeAgainKeepsPictureAndCurrentPoint) {
  Screen s;
  s.SetMode(ScreenMode::Vga13h);
  s.DrawLine({5, 5}, {20, 5}, 9);
  // False means the mode was already set and nothing was reset.
  EXPECT_FALSE(s.SetMode(ScreenMode::Vga13h));
  EXPECT_EQ(s.At(12, 5), 9);
  EXPECT_EQ(s.CurrentPoint(), (Point{20, 5}));
}

TEST(Screen, LineIsClippedButCurrentPointIsNot) {
  Screen s;
  s.SetMode(ScreenMode::Vga13h);
  // Columns -22 to 400 are 423 pixels, of which the 320 on the screen are written and counted.
  EXPECT_EQ(s.DrawLine({-22, 10}, {400, 10}, 3), 320);
  EXPECT_EQ(s.At(0, 10), 3);
  EXPECT_EQ(s.At(319, 10), 3);
  EXPECT_EQ(s.CurrentPoint(), (Point{400, 10}));
  EXPECT_EQ(CountColour(s, 3), 320);
}

TEST(Screen, ShapesWhollyOffScreenDrawNothing) {
  Screen s;
  s.SetMode(ScreenMode::Vga13h);
  EXPECT_EQ(s.FillBox({-30, 10}, {-5, 40}, 7), 0);
  EXPECT_EQ(s.FillBox({320, 200}, {345, 222}, 7), 0);
  // Row 200 is just below the last row, 199.
  EXPECT_EQ(s.DrawLine({0, 200}, {320, 200}, 7), 0);
  EXPECT_EQ(s.DrawLine({-5, -5}, {-50, 100}, 7), 0);
  EXPECT_EQ(s.SetPixel({320, 0}, 7), 0);
  EXPECT_EQ(s.DrawBox({-10, -10}, {-2, 300}, 7), 0);
  EXPECT_EQ(CountColour(s, 7), 0);
  // The far corner of the last box, although none of its pixels were visible.
  EXPECT_EQ(s.CurrentPoint(), (Point{-2, 300}));
}

TEST(Screen, FilledBoxIsCutToTheScreenAndIncludesItsEdges) {
  Screen s;
  s.SetMode(ScreenMode::Vga13h);
  // Columns 310 to 318 make 9; rows 198 to 203 are cut to 198 and 199.
  EXPECT_EQ(s.FillBox({318, 198}, {310, 203}, 5), 9 * 2);  // corners in either order
  EXPECT_EQ(s.At(310, 198), 5);
  EXPECT_EQ(s.At(318, 199), 5);
  EXPECT_EQ(s.At(319, 199), 0);
  EXPECT_EQ(s.At(309, 198), 0);
}

TEST(Screen, BoxOutlineLeavesItsInsideAlone) {
  Screen s;
  s.SetMode(ScreenMode::Vga12h);
  s.DrawBox({10, 10}, {20, 15}, 2);
  EXPECT_EQ(s.At(10, 10), 2);
  EXPECT_EQ(s.At(20, 15), 2);
  EXPECT_EQ(s.At(15, 10), 2);
  EXPECT_EQ(s.At(10, 13), 2);
  EXPECT_EQ(s.At(15, 12), 0);
  // Top and bottom are 11 pixels each, corners included; the sides add only rows 11 to 14.
  EXPECT_EQ(CountColour(s, 2), 11 * 2 + 4 * 2);
}

TEST(Screen, ColoursAreReducedPerMode) {
  struct Case {
    ScreenMode mode;
    int colour;
    std::uint8_t shown;
  };
  const Case cases[] = {
      {ScreenMode::Vga12h, 15, 15},   {ScreenMode::Vga12h, 16, 15},  {ScreenMode::Vga12h, 17, 15},
      {ScreenMode::Vga12h, 256, 0},   {ScreenMode::Vga12h, 257, 1},  {ScreenMode::Vga12h, -1, 15},
      {ScreenMode::Vga13h, 255, 255}, {ScreenMode::Vga13h, 256, 0},  {ScreenMode::Vga13h, 257, 1},
      {ScreenMode::Vga13h, 300, 44},  {ScreenMode::Vga13h, -1, 255},
  };
  // The colour is first cut to its low byte, so 256 gives 0, 300 gives 44 and -1 gives 255. Mode
  // 12h then turns what is still above 15 into 15: 16 becomes 15, but 257 becomes 1.
  for (const auto& c : cases) {
    Screen s;
    s.SetMode(c.mode);
    s.SetPixel({1, 1}, c.colour);
    EXPECT_EQ(s.At(1, 1), c.shown) << "mode " << int(c.mode) << " colour " << c.colour;
  }
}

TEST(Screen, ClearBlanksHomesAndCentres) {
  Screen s;
  s.SetMode(ScreenMode::Vga12h);
  s.FillBox({0, 0}, {639, 479}, 4);
  s.LocateCursor(10, 10);
  s.Clear();
  EXPECT_EQ(CountColour(s, 0), 640 * 480);
  EXPECT_EQ(s.CurrentPoint(), (Point{320, 240}));
  EXPECT_EQ(s.CursorRow(), 1);
  EXPECT_EQ(s.CursorColumn(), 1);
}

TEST(Screen, TextCellsPerMode) {
  // 12h: 80x30 cells of 8x16; 13h: 40x25 of 8x8. A glyph is colour 15 on a colour-0 cell.
  struct Case {
    ScreenMode mode;
    int cellHeight, rows, columns;
  };
  for (const Case c : {Case{ScreenMode::Vga12h, 16, 30, 80}, Case{ScreenMode::Vga13h, 8, 25, 40}}) {
    Screen s;
    s.SetMode(c.mode);
    EXPECT_EQ(s.TextRows(), c.rows);
    EXPECT_EQ(s.TextColumns(), c.columns);
    // Colour 4 is neither glyph nor cell background, so any pixel that printing leaves alone shows
    // up in the counts below.
    s.FillBox({0, 0}, {s.Width() - 1, s.Height() - 1}, 4);
    s.LocateCursor(3, 2);
    s.PrintChar('#');
    // Rows and columns count from 1: column 2 starts at pixel 8, and row 3 starts two cell heights
    // down, at 32 in mode 12h and 16 in mode 13h.
    const int left = 8, top = 2 * c.cellHeight;
    int white = 0, black = 0;
    for (int y = top; y < top + c.cellHeight; ++y) {
      for (int x = left; x < left + 8; ++x) {
        white += s.At(x, y) == 15;
        black += s.At(x, y) == 0;
      }
    }
    EXPECT_GT(white, 0);
    EXPECT_EQ(white + black, 8 * c.cellHeight);  // the whole cell is rewritten
    // The pixels just left and right of the cell keep the fill, so printing does not spill over.
    EXPECT_EQ(s.At(left - 1, top), 4);
    EXPECT_EQ(s.At(left + 8, top), 4);
    EXPECT_EQ(s.CursorColumn(), 3);
  }
}

TEST(Palette, DefaultVgaEntries) {
  const auto& dac = DefaultDacPalette();
  struct Case {
    int index;
    Rgb rgb;
  };
  const Case cases[] = {
      {0, {0, 0, 0}},           {1, {0, 0, 0x2A}},         {6, {0x2A, 0x15, 0}},
      {7, {0x2A, 0x2A, 0x2A}},  {8, {0x15, 0x15, 0x15}},   {14, {0x3F, 0x3F, 0x15}},
      {15, {0x3F, 0x3F, 0x3F}}, {16, {0, 0, 0}},           {23, {0x18, 0x18, 0x18}},
      {31, {0x3F, 0x3F, 0x3F}}, {32, {0, 0, 0x3F}},        {33, {0x10, 0, 0x3F}},
      {36, {0x3F, 0, 0x3F}},    {40, {0x3F, 0, 0}},        {44, {0x3F, 0x3F, 0}},
      {48, {0, 0x3F, 0}},       {52, {0, 0x3F, 0x3F}},     {55, {0, 0x10, 0x3F}},
      {56, {0x1F, 0x1F, 0x3F}}, {80, {0x2D, 0x2D, 0x3F}},  {104, {0, 0, 0x1C}},
      {176, {0, 0, 0x10}},      {247, {0x0B, 0x0C, 0x10}}, {248, {0, 0, 0}},
      {255, {0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(dac[c.index], c.rgb) << c.index;
  // DAC levels run from 0 to 63 and these from 0 to 255: 0x15 is 21, and 21 * 255 / 63 = 85.
  const auto& rgb8 = DefaultPalette();
  EXPECT_EQ(rgb8[15], (Rgb{255, 255, 255}));
  EXPECT_EQ(rgb8[1], (Rgb{0, 0, 170}));  // 0x2A * 255 / 63 = 170
  EXPECT_EQ(rgb8[8], (Rgb{85, 85, 85}));
}

}  // namespace
}  // namespace vurn

namespace vurn {
namespace {

// An unclipped line has one pixel per step along its longer axis, both ends included: from (10, 2)
// to (2, 6) it goes 8 across and 4 down, so 9 pixels.
TEST(Screen, SlantedLinesLightBothEndsAndOnePixelPerStep) {
  struct Case {
    Point a, b;
    int written;
  };
  const Case cases[] = {
      {{0, 0}, {5, 5}, 6},             // a diagonal: one pixel per row and column
      {{10, 2}, {2, 6}, 9},            // shallow, right to left: one per column
      {{3, 0}, {5, 10}, 11},           // steep: one per row
      {{-5, -5}, {5, 5}, 6},           // clipped: only the part on the screen
      {{0, 0}, {2000000000, 1}, 320},  // far-off end: 64-bit steps, clipped to the row
  };
  for (const auto& c : cases) {
    Screen s;
    s.SetMode(ScreenMode::Vga13h);
    EXPECT_EQ(s.DrawLine(c.a, c.b, 7), c.written) << c.a.x << "," << c.a.y;
    // An end is checked only when it is on the screen. One-sided tests are enough for this table:
    // no first end lies past the right or bottom edge, and no second end is negative.
    if (c.a.x >= 0 && c.a.y >= 0) { EXPECT_EQ(s.At(c.a.x, c.a.y), 7); }
    if (c.b.x < 320 && c.b.y < 200) { EXPECT_EQ(s.At(c.b.x, c.b.y), 7); }
  }
}

// The dirty box is what the window redraws: everything drawn since it was last taken
// must be inside it, and nothing else may make it grow.
TEST(Screen, TheDirtyBoxBoundsWhatWasDrawnSinceItWasTaken) {
  const auto box = [](const DirtyRect& d) {
    return std::to_string(d.x0) + "," + std::to_string(d.y0) + ".." + std::to_string(d.x1) + "," +
           std::to_string(d.y1);
  };
  Screen s;
  s.SetMode(ScreenMode::Vga13h);
  // TakeDirty hands over the box and empties it, so each call reports only what was drawn since
  // the one before.
  EXPECT_EQ(box(s.TakeDirty()), "0,0..319,199");  // a new mode: the whole screen
  EXPECT_TRUE(s.TakeDirty().Empty());             // taken: nothing left
  s.DrawLine({10, 20}, {30, 20}, 4);
  s.DrawLine({5, 40}, {5, 50}, 4);
  // Two separate lines share one box, which takes the outermost edge on each side: left and bottom
  // from the second line, top and right from the first.
  EXPECT_EQ(box(s.TakeDirty()), "5,20..30,50");
  s.DrawLine({-50, -5}, {-10, -5}, 4);  // entirely off the screen
  EXPECT_TRUE(s.TakeDirty().Empty());

  const struct Case {
    DirtyRect into, added;
    std::string after;
  } cases[] = {
      {{}, {}, "0,0..-1,-1"},
      {{}, {3, 4, 5, 6}, "3,4..5,6"},
      {{3, 4, 5, 6}, {}, "3,4..5,6"},
      {{3, 4, 5, 6}, {9, 9, 8, 8}, "3,4..5,6"},  // an inverted box is empty
      {{3, 4, 5, 6}, {0, 10, 4, 12}, "0,4..5,12"},
      {{0, 0, 10, 10}, {2, 2, 3, 3}, "0,0..10,10"},
  };
  // Each case is copied because Add changes the box it is called on.
  for (Case c : cases) {
    // Adding an empty box must be a special case: taking the smaller corners of {3, 4, 5, 6} and a
    // default box would pull the result to 0,0. For two real boxes, {0, 10, 4, 12} moves the left
    // edge to 0 and the bottom to 12, and the other two edges stay.
    c.into.Add(c.added);
    EXPECT_EQ(box(c.into), c.after);
  }
}

}  // namespace
}  // namespace vurn
