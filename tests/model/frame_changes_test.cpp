// The frame pipeline both hosts draw through: whatever came between, an output drawn
// frame after frame from what Find() found holds what converting the whole screen
// gives; and what it is told changed is each part on its own, or their box past the cap.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/model/frame_changes.h"
#include "platform/model/rect_list.h"

namespace vurn {
namespace {

FrameChanges::Palette TestPalette() {
  FrameChanges::Palette p{};
  for (std::size_t i = 0; i < p.size(); ++i)
    p[i] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010203u);
  return p;
}

// The whole output as a fresh conversion draws it: black bars, the picture.
std::vector<std::uint32_t> Fresh(const Screen& screen, int w, int h, int pitch) {
  const FrameChanges::Palette palette = TestPalette();
  std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * h, palette[0]);
  if (screen.Width() > 0) {
    PictureScaler s;
    s.Layout(screen.Width(), screen.Height(), w, h);
    s.Convert(screen.Pixels().data(), palette, out.data(), pitch, s.Picture());
  }
  return out;
}

std::string FirstDifference(const std::vector<std::uint32_t>& out,
                            const std::vector<std::uint32_t>& expected, int w, int h, int pitch) {
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * pitch + x;
      if (out[i] != expected[i]) return std::to_string(x) + "," + std::to_string(y);
    }
  }
  return "";
}

// One output drawn as a host draws it, at sizes of a whole factor, a fractional one and
// narrower than the screen, with a pitch wider than the output. Now and then a frame is
// found but not shown (the window system's buffers are all busy): the next one must
// draw those changes too.
TEST(FrameChanges, EveryFrameDrawnFromWhatItFoundIsTheWholeScreen) {
  const FrameChanges::Palette palette = TestPalette();
  const struct { int w, h; } sizes[] = {{1280, 960}, {1066, 800}, {961, 601}, {300, 225}};
  std::mt19937 rng(5);
  auto any = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  Screen screen;
  FrameChanges changes;
  int frame = 0;
  for (const auto& size : sizes) {
    const int pitch = size.w + 7;
    // A new size is new pixels: anything not drawn anew stays wrong.
    std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * size.h, 0xDEADBEEFu);
    for (int k = 0; k < 50; ++k, ++frame) {
      switch (any(10)) {
        case 0:
          screen.SetMode(screen.Mode() == ScreenMode::Vga12h ? ScreenMode::Vga13h
                                                             : ScreenMode::Vga12h);
          if (any(2)) screen.FillBox({any(320), any(200)}, {any(320), any(200)}, any(256));
          break;
        case 1: screen.Clear(); break;
        default:
          if (screen.Width() == 0) screen.SetMode(ScreenMode::Vga12h);
          screen.DrawBox({any(700) - 30, any(500) - 10}, {any(700) - 30, any(500) - 10}, any(256));
          screen.DrawLine({any(640), any(480)}, {any(640), any(480)}, any(256));
          for (int p = any(60); p > 0; --p) screen.SetPixel({any(640), any(480)}, any(256));
          break;
      }
      changes.Find(screen, size.w, size.h);
      if (any(6) == 0) continue;  // found, not shown
      if (changes.Whole()) {
        EXPECT_TRUE(changes.Sent().empty());
        changes.DrawWhole(screen, palette, out.data(), pitch);
      } else {
        changes.DrawAreas(screen, palette, out.data(), pitch, changes.Areas());
      }
      changes.Shown(screen);
      ASSERT_EQ(FirstDifference(out, Fresh(screen, size.w, size.h, pitch), size.w, size.h, pitch), "")
          << "frame " << frame << " at " << size.w << "x" << size.h;
      EXPECT_FALSE(changes.Changed(screen));
    }
  }
}

// What the output is told: the title's flashing outline is its four sides, dots apart
// are each on their own, pixel snow past the cap is the box around it, and nothing
// drawn (or drawn in the colours already there) is nothing.
TEST(FrameChanges, TellsEachPartOnItsOwnAndManyAsTheirBox) {
  const struct Case {
    const char* what;
    void (*draw)(Screen&);
    std::size_t sent;  // rectangles
    bool box;          // one rectangle holding every part
  } cases[] = {
      {"nothing", [](Screen&) {}, 0, false},
      {"the same colour again", [](Screen& s) { s.SetPixel({10, 10}, 0); }, 0, false},
      {"an outline", [](Screen& s) { s.DrawBox({1, 1}, {327, 188}, 9); }, 4, false},
      {"two dots apart", [](Screen& s) { s.SetPixel({5, 5}, 3); s.SetPixel({600, 400}, 4); },
       2, false},
      {"snow past the cap",
       [](Screen& s) {
         for (int i = 0; i <= static_cast<int>(kMostRectsSent); ++i) s.SetPixel({9 * i, 7 * i}, 5);
       },
       1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Screen screen;
    screen.SetMode(ScreenMode::Vga12h);
    FrameChanges changes;
    changes.Find(screen, 1024, 768);
    ASSERT_TRUE(changes.Whole());
    changes.Shown(screen);
    c.draw(screen);
    changes.Find(screen, 1024, 768);
    EXPECT_FALSE(changes.Whole());
    EXPECT_EQ(changes.Nothing(), c.sent == 0);
    EXPECT_EQ(changes.Sent().size(), c.sent);
    if (c.box) {
      EXPECT_GT(changes.Areas().size(), kMostRectsSent);
      EXPECT_EQ(changes.Sent()[0].w, BoundingBox(changes.Areas()).w);
      EXPECT_EQ(changes.Sent()[0].h, BoundingBox(changes.Areas()).h);
    } else {
      EXPECT_EQ(changes.Areas().size(), c.sent);
    }
  }
}

TEST(FrameChanges, ANewOutputSizeOrInvalidateDrawsEverything) {
  Screen screen;
  screen.SetMode(ScreenMode::Vga13h);
  FrameChanges changes;
  changes.Find(screen, 640, 480);
  changes.Shown(screen);
  changes.Find(screen, 640, 480);
  EXPECT_TRUE(changes.Nothing());
  changes.Find(screen, 800, 600);
  EXPECT_TRUE(changes.Whole());
  changes.Shown(screen);
  changes.Invalidate();
  changes.Find(screen, 800, 600);
  EXPECT_TRUE(changes.Whole());
}

}  // namespace
}  // namespace vurn
