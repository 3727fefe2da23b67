#include "platform/web/web_frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>


namespace vurn::web {
namespace {

// The canvas's pixels as the frame keeps them.
std::vector<std::uint32_t> Kept(const WebFrame& frame) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(frame.OutputWidth()) * frame.OutputHeight());
  std::memcpy(out.data(), frame.Rgba(), out.size() * 4);
  return out;
}

// The canvas pixels that differ between two pictures lie inside `area`.
void ExpectChangesInside(const std::vector<std::uint32_t>& before,
                         const std::vector<std::uint32_t>& after, int width, PixelRect area) {
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (before[i] == after[i]) continue;
    const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
    ASSERT_TRUE(x >= area.x && x < area.x + area.w && y >= area.y && y < area.y + area.h)
        << x << "," << y << " changed outside the changed area";
  }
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
  frame.SetOutput(640, 480);
  screen.SetMode(ScreenMode::Vga13h);
  screen.FillBox({10, 20}, {12, 21}, 40);
  ASSERT_TRUE(frame.Changed(screen));
  std::vector<DirtyRect> rects = frame.Take(screen);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].x1, 319);
  EXPECT_EQ(rects[0].y1, 199);
  EXPECT_EQ(frame.ChangedArea().w, 640);
  EXPECT_EQ(frame.ChangedArea().h, 480);
  EXPECT_EQ(Kept(frame), frame.Whole());
  EXPECT_FALSE(frame.Changed(screen));
  EXPECT_TRUE(frame.Take(screen).empty());
  EXPECT_TRUE(frame.ChangedArea().Empty());

  // Two dots far apart: their two tiles, not the box between them.
  screen.SetPixel({5, 5}, 14);
  screen.SetPixel({300, 190}, 200);
  ASSERT_TRUE(frame.Changed(screen));
  rects = frame.Take(screen);
  EXPECT_EQ(rects.size(), 2u);
  EXPECT_TRUE(Covers(rects, 5, 5));
  EXPECT_TRUE(Covers(rects, 300, 190));
  EXPECT_FALSE(Covers(rects, 150, 100));
  EXPECT_EQ(Kept(frame), frame.Whole());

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
  EXPECT_EQ(Kept(frame), frame.Whole());
}

// Each step draws, the frame is taken, and the canvas it keeps must be the whole
// picture scaled anew, changed only inside the area it reports: at the canvas sizes of
// a whole factor, of a fractional one and of a window narrower than the screen.
TEST(WebFrame, TheCanvasKeptIsTheWholePictureScaledAnew) {
  struct Step {
    const char* what;
    std::function<void(Screen&)> draw;
  };
  const std::vector<Step> steps = {
      {"a box in the middle", [](Screen& s) { s.FillBox({100, 60}, {180, 120}, 44); }},
      {"a dot at the corner", [](Screen& s) { s.SetPixel({0, 0}, 15); }},
      {"a dot at the far corner", [](Screen& s) { s.SetPixel({319, 199}, 12); }},
      {"a line across", [](Screen& s) { s.DrawLine({0, 100}, {319, 101}, 9); }},
      {"dots in many tiles", [](Screen& s) {
         for (int i = 0; i < 20; ++i) s.SetPixel({10 + 15 * i, 5 + 9 * i}, 1 + i % 15);
       }},
      {"a column of one colour's neighbour", [](Screen& s) { s.FillBox({150, 0}, {150, 199}, 45); }},
  };
  const struct {
    int width, height;
  } outputs[] = {{1280, 960}, {933, 700}, {800, 600}, {300, 225}};
  for (const auto& out : outputs) {
    SCOPED_TRACE(testing::Message() << out.width << "x" << out.height);
    Screen screen;
    WebFrame frame;
    frame.SetOutput(out.width, out.height);
    screen.SetMode(ScreenMode::Vga13h);
    frame.Take(screen);
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      const std::vector<std::uint32_t> before = Kept(frame);
      step.draw(screen);
      frame.Take(screen);
      const std::vector<std::uint32_t> after = Kept(frame);
      EXPECT_EQ(after, frame.Whole());
      ExpectChangesInside(before, after, out.width, frame.ChangedArea());
    }
  }
}

TEST(WebFrame, ANewCanvasSizeTakesTheWholePictureAgain) {
  Screen screen;
  WebFrame frame;
  screen.SetMode(ScreenMode::Vga12h);
  screen.FillBox({0, 0}, {639, 239}, 4);
  frame.SetOutput(640, 480);
  frame.Take(screen);
  EXPECT_FALSE(frame.Changed(screen));
  frame.SetOutput(1000, 750);
  ASSERT_TRUE(frame.Changed(screen));
  const auto& rects = frame.Take(screen);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(frame.OutputWidth(), 1000);
  EXPECT_EQ(frame.ChangedArea().w, 1000);
  EXPECT_EQ(frame.ChangedArea().h, 750);
  EXPECT_EQ(Kept(frame), frame.Whole());
  // Black bars where the window is wider than 4:3.
  frame.SetOutput(1100, 750);
  frame.Take(screen);
  const std::vector<std::uint32_t> kept = Kept(frame);
  const std::uint8_t* bar = frame.Rgba();  // the top left pixel: R, G, B, A
  EXPECT_EQ(bar[0] + bar[1] + bar[2], 0);
  EXPECT_EQ(bar[3], 255);
  EXPECT_EQ(kept, frame.Whole());
}

TEST(WebFrame, DrawingOffTheScreenIsNoChange) {
  Screen screen;
  WebFrame frame;
  frame.SetOutput(640, 480);
  screen.SetMode(ScreenMode::Vga12h);
  frame.Take(screen);
  screen.FillBox({-50, 10}, {-20, 30}, 9);
  EXPECT_FALSE(frame.Changed(screen));
}

}  // namespace
}  // namespace vurn::web
