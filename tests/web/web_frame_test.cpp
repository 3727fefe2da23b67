#include "platform/web/web_frame.h"

#include <gtest/gtest.h>

#include "platform/model/palette.h"

namespace vurn::web {
namespace {

// The pixel (x, y) among the rectangles just taken, which lie one after the other.
void ExpectRgba(const WebFrame& frame, const std::vector<DirtyRect>& rects, const Screen& screen,
                int x, int y) {
  std::size_t at = 0;
  const DirtyRect* in = nullptr;
  for (const DirtyRect& r : rects) {
    if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) {
      in = &r;
      break;
    }
    at += static_cast<std::size_t>(r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1);
  }
  ASSERT_NE(in, nullptr) << x << "," << y << " was not taken";
  at += static_cast<std::size_t>(y - in->y0) * (in->x1 - in->x0 + 1) + (x - in->x0);
  const Rgb c = DefaultPalette()[screen.At(x, y)];
  const std::uint8_t* p = frame.Rgba() + at * 4;
  EXPECT_EQ(p[0], c.r) << x << "," << y;
  EXPECT_EQ(p[1], c.g) << x << "," << y;
  EXPECT_EQ(p[2], c.b) << x << "," << y;
  EXPECT_EQ(p[3], 255) << x << "," << y;
}

bool Covers(const std::vector<DirtyRect>& rects, int x, int y) {
  for (const DirtyRect& r : rects) {
    if (x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1) return true;
  }
  return false;
}

TEST(WebFrame, TakesTheWholeScreenAfterAModeChangeAndThenOnlyWhatChanged) {
  Screen screen;
  WebFrame frame;
  screen.SetMode(ScreenMode::Vga13h);
  screen.FillBox({10, 20}, {12, 21}, 40);
  ASSERT_TRUE(frame.Changed(screen));
  std::vector<DirtyRect> rects = frame.Take(screen);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].x1, 319);
  EXPECT_EQ(rects[0].y1, 199);
  ExpectRgba(frame, rects, screen, 11, 20);
  ExpectRgba(frame, rects, screen, 0, 0);
  EXPECT_FALSE(frame.Changed(screen));
  EXPECT_TRUE(frame.Take(screen).empty());

  // Two dots far apart: their two tiles, not the box between them, converted.
  screen.SetPixel({5, 5}, 14);
  screen.SetPixel({300, 190}, 200);
  ASSERT_TRUE(frame.Changed(screen));
  rects = frame.Take(screen);
  EXPECT_EQ(rects.size(), 2u);
  EXPECT_TRUE(Covers(rects, 5, 5));
  EXPECT_TRUE(Covers(rects, 300, 190));
  EXPECT_FALSE(Covers(rects, 150, 100));
  ExpectRgba(frame, rects, screen, 5, 5);
  ExpectRgba(frame, rects, screen, 300, 190);

  // Drawing over a pixel with the colour it has is no change.
  screen.SetPixel({5, 5}, 14);
  EXPECT_TRUE(frame.Take(screen).empty());

  // A change of mode: the whole new screen, at its own size.
  screen.SetMode(ScreenMode::Vga12h);
  screen.SetPixel({639, 479}, 15);
  rects = frame.Take(screen);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(frame.Width(), 640);
  EXPECT_EQ(rects[0].x1, 639);
  EXPECT_EQ(rects[0].y1, 479);
  ExpectRgba(frame, rects, screen, 639, 479);
  ExpectRgba(frame, rects, screen, 5, 5);  // cleared by the change
}

TEST(WebFrame, ManySmallChangesGoAsTheOneBoxAroundThem) {
  Screen screen;
  WebFrame frame;
  screen.SetMode(ScreenMode::Vga12h);
  frame.Take(screen);
  // Dots in twenty tiles along a diagonal.
  for (int i = 0; i < 20; ++i) screen.SetPixel({10 + 30 * i, 5 + 20 * i}, 1 + i % 15);
  const auto& rects = frame.Take(screen);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_TRUE(Covers(rects, 10, 5));
  EXPECT_TRUE(Covers(rects, 580, 385));
  ExpectRgba(frame, rects, screen, 10, 5);
  ExpectRgba(frame, rects, screen, 300, 50);  // unchanged, still right
  ExpectRgba(frame, rects, screen, 580, 385);
}

TEST(WebFrame, DrawingOffTheScreenIsNoChange) {
  Screen screen;
  WebFrame frame;
  screen.SetMode(ScreenMode::Vga12h);
  frame.Take(screen);
  screen.FillBox({-50, 10}, {-20, 30}, 9);
  EXPECT_FALSE(frame.Changed(screen));
}

}  // namespace
}  // namespace vurn::web
