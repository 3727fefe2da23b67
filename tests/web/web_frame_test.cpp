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

bool Covers(const std::vector<PixelRect>& areas, int x, int y) {
  for (const PixelRect& r : areas) {
    if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
  }
  return false;
}

// The canvas pixels that differ between two pictures lie inside the parts put.
void ExpectChangesInside(const std::vector<std::uint32_t>& before,
                         const std::vector<std::uint32_t>& after, int width,
                         const std::vector<PixelRect>& areas) {
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (before[i] == after[i]) continue;
    const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
    ASSERT_TRUE(Covers(areas, x, y)) << x << "," << y << " changed outside the parts put";
  }
}

std::size_t PixelsIn(const std::vector<PixelRect>& areas) {
  std::size_t n = 0;
  for (const PixelRect& r : areas) n += static_cast<std::size_t>(r.w) * r.h;
  return n;
}

TEST(WebFrame, TakesTheWholeScreenAfterAModeChangeAndThenOnlyWhatChanged) {
  Screen screen;
  WebFrame frame;
  frame.SetOutput(640, 480);
  screen.SetMode(ScreenMode::Vga13h);
  screen.FillBox({10, 20}, {12, 21}, 40);
  ASSERT_TRUE(frame.Changed(screen));
  std::vector<PixelRect> areas = frame.Take(screen);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas[0].w, 640);
  EXPECT_EQ(areas[0].h, 480);
  EXPECT_EQ(frame.Width(), 320);
  EXPECT_EQ(frame.Height(), 200);
  EXPECT_EQ(Kept(frame), frame.Whole());
  EXPECT_FALSE(frame.Changed(screen));
  EXPECT_TRUE(frame.Take(screen).empty());

  // Two dots far apart: each put on its own, a few canvas pixels, not the box between.
  screen.SetPixel({5, 5}, 14);
  screen.SetPixel({300, 190}, 200);
  ASSERT_TRUE(frame.Changed(screen));
  areas = frame.Take(screen);
  EXPECT_EQ(areas.size(), 2u);
  EXPECT_TRUE(Covers(areas, 11, 13));    // (5, 5) at 2 x 2.4
  EXPECT_TRUE(Covers(areas, 601, 457));  // (300, 190)
  EXPECT_FALSE(Covers(areas, 300, 240));
  EXPECT_LE(PixelsIn(areas), 2u * 5 * 5);
  EXPECT_EQ(Kept(frame), frame.Whole());

  // Drawing over a pixel with the colour it has is no change.
  screen.SetPixel({5, 5}, 14);
  EXPECT_TRUE(frame.Take(screen).empty());

  // A change of mode: the whole new screen, at its own size.
  screen.SetMode(ScreenMode::Vga12h);
  screen.SetPixel({639, 479}, 15);
  areas = frame.Take(screen);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(frame.Width(), 640);
  EXPECT_EQ(areas[0].w, 640);
  EXPECT_EQ(areas[0].h, 480);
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
      const std::vector<PixelRect> areas = frame.Take(screen);
      const std::vector<std::uint32_t> after = Kept(frame);
      EXPECT_EQ(after, frame.Whole());
      ExpectChangesInside(before, after, out.width, areas);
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
  const auto& areas = frame.Take(screen);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(frame.OutputWidth(), 1000);
  EXPECT_EQ(areas[0].w, 1000);
  EXPECT_EQ(areas[0].h, 750);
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
