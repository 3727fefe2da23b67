#include "platform/web/web_frame.h"

#include <gtest/gtest.h>

#include "platform/model/palette.h"

namespace vurn::web {
namespace {

void ExpectRgba(const WebFrame& frame, const Screen& screen, int x, int y) {
  const Rgb c = DefaultPalette()[screen.At(x, y)];
  const std::uint8_t* p = frame.Rgba() + (static_cast<std::size_t>(y) * screen.Width() + x) * 4;
  EXPECT_EQ(p[0], c.r);
  EXPECT_EQ(p[1], c.g);
  EXPECT_EQ(p[2], c.b);
  EXPECT_EQ(p[3], 255);
}

TEST(WebFrame, TakesTheWholeScreenAfterAModeChangeAndThenOnlyWhatChanged) {
  Screen screen;
  WebFrame frame;
  screen.SetMode(ScreenMode::Vga13h);
  screen.FillBox({10, 20}, {12, 21}, 40);
  ASSERT_TRUE(frame.Changed(screen));
  DirtyRect r = frame.Take(screen);
  EXPECT_EQ(r.x0, 0);
  EXPECT_EQ(r.y0, 0);
  EXPECT_EQ(r.x1, 319);
  EXPECT_EQ(r.y1, 199);
  ExpectRgba(frame, screen, 11, 20);
  ExpectRgba(frame, screen, 0, 0);
  EXPECT_FALSE(frame.Changed(screen));
  EXPECT_TRUE(frame.Take(screen).Empty());

  // Two drawings between frames: the box around both, converted.
  screen.SetPixel({100, 50}, 14);
  screen.SetPixel({103, 52}, 200);
  ASSERT_TRUE(frame.Changed(screen));
  r = frame.Take(screen);
  EXPECT_EQ(r.x0, 100);
  EXPECT_EQ(r.y0, 50);
  EXPECT_EQ(r.x1, 103);
  EXPECT_EQ(r.y1, 52);
  ExpectRgba(frame, screen, 100, 50);
  ExpectRgba(frame, screen, 103, 52);

  // A change of mode: the whole new screen, at its own size.
  screen.SetMode(ScreenMode::Vga12h);
  screen.SetPixel({639, 479}, 15);
  r = frame.Take(screen);
  EXPECT_EQ(r.x1, 639);
  EXPECT_EQ(r.y1, 479);
  ExpectRgba(frame, screen, 639, 479);
  ExpectRgba(frame, screen, 100, 50);  // cleared by the change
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
