// The picture in the window: a 4:3 box in the middle, each source pixel the same size,
// edges blended over at most one output pixel, and a changed part of the screen drawn
// exactly as a whole new frame would draw it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/sdl/picture_scaler.h"

namespace vurn::sdl {
namespace {

// A palette where index i is grey level i, in every channel and the top byte.
std::array<std::uint32_t, 256> GreyPalette() {
  std::array<std::uint32_t, 256> p{};
  for (std::uint32_t i = 0; i < 256; ++i) p[i] = i * 0x01010101u;
  return p;
}

struct Output {
  int w, h;
  std::vector<std::uint32_t> pixels;
  Output(int width, int height, std::uint32_t fill = 0xDEADBEEF)
      : w(width), h(height), pixels(static_cast<std::size_t>(width) * height, fill) {}
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * w + x]; }
};

TEST(PictureScaler, LaysOutTheLargest43BoxInTheMiddle) {
  const struct Case {
    int srcW, srcH, outW, outH;
    PixelRect picture;
  } cases[] = {
      {640, 480, 1024, 768, {0, 0, 1024, 768}},
      {320, 200, 1024, 768, {0, 0, 1024, 768}},  // 320x200 is stretched to 4:3 too
      {640, 480, 960, 720, {0, 0, 960, 720}},
      {640, 480, 1920, 1080, {240, 0, 1440, 1080}},
      {320, 200, 1920, 1200, {160, 0, 1600, 1200}},
      {640, 480, 800, 800, {0, 100, 800, 600}},
      {640, 480, 1366, 768, {171, 0, 1024, 768}},
  };
  for (const Case& c : cases) {
    PictureScaler s;
    s.Layout(c.srcW, c.srcH, c.outW, c.outH);
    const PixelRect p = s.Picture();
    EXPECT_EQ(p.x, c.picture.x) << c.outW << "x" << c.outH;
    EXPECT_EQ(p.y, c.picture.y) << c.outW << "x" << c.outH;
    EXPECT_EQ(p.w, c.picture.w) << c.outW << "x" << c.outH;
    EXPECT_EQ(p.h, c.picture.h) << c.outW << "x" << c.outH;
  }
}

// One white source line (a column or a row) on black: what the output makes of it
// along that axis, through the middle of the picture.
std::vector<double> OutputOfOneWhiteLine(int srcW, int srcH, int outW, int outH, bool alongX,
                                         int line) {
  std::vector<std::uint8_t> src(static_cast<std::size_t>(srcW) * srcH, 0);
  for (int y = 0; y < srcH; ++y) {
    for (int x = 0; x < srcW; ++x) {
      if ((alongX ? x : y) == line) src[static_cast<std::size_t>(y) * srcW + x] = 255;
    }
  }
  PictureScaler s;
  s.Layout(srcW, srcH, outW, outH);
  const PixelRect p = s.Picture();
  // Only one output row (or column) across the line needs drawing.
  const PixelRect across =
      alongX ? PixelRect{p.x, p.y + p.h / 2, p.w, 1} : PixelRect{p.x + p.w / 2, p.y, 1, p.h};
  Output out(outW, outH, 0);
  s.Convert(src.data(), GreyPalette(), out.pixels.data(), outW, across);
  std::vector<double> levels;
  for (int i = 0; i < (alongX ? p.w : p.h); ++i) {
    const std::uint32_t v = alongX ? out.At(p.x + i, across.y) : out.At(across.x, p.y + i);
    levels.push_back(static_cast<double>(v & 0xFF) / 255.0);
  }
  return levels;
}

TEST(PictureScaler, PixelsComeOutEvenAndSharp) {
  const struct Case {
    const char* what;
    int srcW, srcH, outW, outH;
    bool alongX;
  } cases[] = {
      {"640 wide in 1024: 1.6 each", 640, 480, 1024, 768, true},
      {"480 high in 768: 1.6 each", 640, 480, 1024, 768, false},
      {"320 wide in 1024: 3.2 each", 320, 200, 1024, 768, true},
      {"200 high in 768: 3.84 each", 320, 200, 1024, 768, false},
      {"200 high in 1080: 5.4 each", 320, 200, 1920, 1080, false},
      {"480 high in 720: 1.5 each", 640, 480, 960, 720, false},
      {"640 wide in 1440: 2.25 each", 640, 480, 1920, 1080, true},
  };
  for (const Case& c : cases) {
    const int lines = c.alongX ? c.srcW : c.srcH;
    const double each =
        c.alongX ? (c.outH * 4.0 / 3) / c.srcW : static_cast<double>(c.outH) / c.srcH;
    // Interior lines only: the outermost ones meet the picture's edge.
    for (int line = 1; line + 1 < lines; ++line) {
      const std::vector<double> v =
          OutputOfOneWhiteLine(c.srcW, c.srcH, c.outW, c.outH, c.alongX, line);
      // Black, at most one blended pixel, the line's pure pixels, at most one blended
      // pixel, black. Plain bilinear scaling would smear each edge over a whole source
      // pixel's width.
      std::size_t i = 0;
      double covered = 0;
      while (i < v.size() && v[i] == 0) ++i;
      if (i < v.size() && v[i] < 1) covered += v[i++];
      while (i < v.size() && v[i] == 1) covered += v[i++];
      if (i < v.size() && v[i] > 0) covered += v[i++];
      while (i < v.size() && v[i] == 0) ++i;
      ASSERT_EQ(i, v.size()) << c.what << ": more than one blended pixel at an edge of line "
                             << line;
      // Every line as wide as the next: nearest-neighbour scaling would make lines of 1
      // and 2 pixels at 1.6.
      ASSERT_NEAR(covered, each, 0.2) << c.what << ", line " << line;
    }
  }
}

TEST(PictureScaler, WholeMultiplesAreExactCopies) {
  // 640x480 in 1280x960: every source pixel becomes exactly 2x2, nothing blended.
  std::vector<std::uint8_t> src(640 * 480);
  std::mt19937 rng(7);
  for (auto& v : src) v = static_cast<std::uint8_t>(rng());
  PictureScaler s;
  s.Layout(640, 480, 1280, 960);
  Output out(1280, 960);
  const auto palette = GreyPalette();
  s.Convert(src.data(), palette, out.pixels.data(), 1280, s.Picture());
  for (int y = 0; y < 960; ++y) {
    for (int x = 0; x < 1280; ++x)
      ASSERT_EQ(out.At(x, y), palette[src[(y / 2) * 640 + x / 2]]) << x << "," << y;
  }
}

TEST(PictureScaler, ChangedPartIsDrawnAsAWholeFrameWouldDrawIt) {
  const struct Case {
    int srcW, srcH, outW, outH;
  } cases[] = {{640, 480, 1024, 768}, {320, 200, 1024, 768}, {640, 480, 1920, 1080},
               {320, 200, 961, 601},  {640, 480, 400, 300},  {320, 200, 200, 150}};
  std::mt19937 rng(22);
  const auto palette = GreyPalette();
  for (const Case& c : cases) {
    std::vector<std::uint8_t> src(static_cast<std::size_t>(c.srcW) * c.srcH);
    for (auto& v : src) v = static_cast<std::uint8_t>(rng());
    PictureScaler s;
    s.Layout(c.srcW, c.srcH, c.outW, c.outH);
    Output shown(c.outW, c.outH);
    s.Convert(src.data(), palette, shown.pixels.data(), c.outW, s.Picture());
    for (int round = 0; round < 20; ++round) {
      // A small box of the source changes; only what Affected() names is drawn again.
      DirtyRect d;
      d.x0 = static_cast<int>(rng() % c.srcW);
      d.y0 = static_cast<int>(rng() % c.srcH);
      d.x1 = std::min(c.srcW - 1, d.x0 + static_cast<int>(rng() % 9));
      d.y1 = std::min(c.srcH - 1, d.y0 + static_cast<int>(rng() % 9));
      for (int y = d.y0; y <= d.y1; ++y) {
        for (int x = d.x0; x <= d.x1; ++x)
          src[static_cast<std::size_t>(y) * c.srcW + x] = static_cast<std::uint8_t>(rng());
      }
      s.Convert(src.data(), palette, shown.pixels.data(), c.outW, s.Affected(d));
      Output whole(c.outW, c.outH);
      s.Convert(src.data(), palette, whole.pixels.data(), c.outW, s.Picture());
      ASSERT_EQ(shown.pixels, whole.pixels) << c.outW << "x" << c.outH << " round " << round;
    }
    // The bars beside the picture are never written.
    const PixelRect p = s.Picture();
    EXPECT_TRUE(p.x == 0 || shown.At(p.x - 1, c.outH / 2) == 0xDEADBEEFu)
        << c.outW << "x" << c.outH;
    EXPECT_TRUE(p.y == 0 || shown.At(c.outW / 2, p.y - 1) == 0xDEADBEEFu)
        << c.outW << "x" << c.outH;
  }
}

TEST(BlendPixels, MixesEachChannelWhateverItsPlace) {
  const std::uint32_t a = 0x10FF0080, b = 0xF000FF00;
  EXPECT_EQ(BlendPixels(a, b, 0), a);
  EXPECT_EQ(BlendPixels(a, b, 128), 0x807F7F40u);
  EXPECT_EQ(BlendPixels(a, b, 64), 0x48BF3F60u);
}

}  // namespace
}  // namespace vurn::sdl
