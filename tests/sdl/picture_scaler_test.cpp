// The picture in the window: a 4:3 box in the middle, each source pixel the same size,
// edges blended over at most one output pixel, and a changed part of the screen drawn
// exactly as a whole new frame would draw it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/model/palette.h"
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

// The scaling as first written, one output pixel at a time with no shortcut: blow each
// axis up by the smallest whole factor that reaches the output, then blend between the
// pixel centres of the blown-up image, the weight rounded to 1/256.
struct PlainTap {
  int i, weight;
};
std::vector<PlainTap> PlainTaps(int source, int output) {
  std::vector<PlainTap> taps;
  const int factor = std::max(1, (output + source - 1) / source), big = source * factor;
  for (int u = 0; u < output; ++u) {
    const double q = (u + 0.5) * big / output - 0.5;
    const int j = q <= 0 ? 0 : static_cast<int>(std::floor(q));
    const int s0 = j / factor, s1 = std::min(j + 1, big - 1) / factor;
    const int w = q <= 0 || s1 == s0 ? 0 : static_cast<int>(std::lround((q - j) * 256));
    taps.push_back(w >= 256 ? PlainTap{s1, 0} : PlainTap{s0, w});
  }
  return taps;
}

std::uint32_t PlainPixel(const std::vector<std::uint8_t>& src, int srcW,
                         const std::array<std::uint32_t, 256>& palette, PlainTap x, PlainTap y) {
  auto at = [&](int cx, int cy) { return palette[src[static_cast<std::size_t>(cy) * srcW + cx]]; };
  auto across = [&](int row) {
    return x.weight == 0 ? at(x.i, row) : BlendPixels(at(x.i, row), at(x.i + 1, row), x.weight);
  };
  return y.weight == 0 ? across(y.i) : BlendPixels(across(y.i), across(y.i + 1), y.weight);
}

// Pictures as the show draws them: a cleared screen, filled bands, repeated rows, runs
// of one colour, outlines, single columns, pixel snow and noise, in the mode's colours.
std::vector<std::uint8_t> ShowLikePicture(int w, int h, int colours, std::mt19937& rng) {
  std::vector<std::uint8_t> src(static_cast<std::size_t>(w) * h, 0);
  auto colour = [&] { return static_cast<std::uint8_t>(rng() % colours); };
  auto put = [&](int x, int y, std::uint8_t c) {
    if (x >= 0 && x < w && y >= 0 && y < h) src[static_cast<std::size_t>(y) * w + x] = c;
  };
  for (int y = h / 8; y < h / 4; ++y) {  // a band of one colour per row, some rows alike
    const std::uint8_t c = y % 3 == 0 ? colour() : src[static_cast<std::size_t>(y - 1) * w];
    for (int x = 0; x < w; ++x) put(x, y, c);
  }
  for (int y = h / 4; y < h / 2; ++y) {  // runs of one colour, each row its own
    for (int x = 0; x < w;) {
      const int run = 1 + static_cast<int>(rng() % 12);
      const std::uint8_t c = colour();
      for (int k = 0; k < run; ++k) put(x++, y, c);
    }
  }
  for (int y = h / 2; y < 5 * h / 8; ++y) {  // noise
    for (int x = 0; x < w; ++x) put(x, y, colour());
  }
  for (int k = 0; k < 12; ++k) {  // box outlines over everything
    const int x0 = static_cast<int>(rng() % w), y0 = static_cast<int>(rng() % h);
    const int x1 = x0 + static_cast<int>(rng() % (w / 2)),
              y1 = y0 + static_cast<int>(rng() % (h / 2));
    const std::uint8_t c = colour();
    for (int x = x0; x <= x1; ++x) put(x, y0, c), put(x, y1, c);
    for (int y = y0; y <= y1; ++y) put(x0, y, c), put(x1, y, c);
  }
  for (int y = 0; y < h; ++y) put(w - 1, y, colour());  // the last column, alone
  for (int k = 0; k < w * h / 200; ++k)
    put(static_cast<int>(rng() % w), static_cast<int>(rng() % h), colour());
  return src;
}

TEST(PictureScaler, ShortcutsGiveWhatBlendingEveryPixelGives) {
  std::array<std::uint32_t, 256> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const Rgb c = DefaultPalette()[i];
    palette[i] = 0xFF000000u | static_cast<std::uint32_t>(c.r) << 16 |
                 static_cast<std::uint32_t>(c.g) << 8 | c.b;
  }
  const struct Mode { int w, h, colours; } modes[] = {{640, 480, 16}, {320, 200, 256}};
  const struct Size {
    int w, h;
  } sizes[] = {{1024, 768}, {1920, 1080}, {1366, 768}, {800, 600},
               {961, 601},  {1280, 960},  {400, 300}};
  std::mt19937 rng(31);
  for (const Mode& m : modes) {
    for (const Size& size : sizes) {
      const std::vector<std::uint8_t> src = ShowLikePicture(m.w, m.h, m.colours, rng);
      PictureScaler s;
      s.Layout(m.w, m.h, size.w, size.h);
      const PixelRect p = s.Picture();
      const auto columns = PlainTaps(m.w, p.w), rows = PlainTaps(m.h, p.h);
      Output expected(size.w, size.h);
      for (int v = 0; v < p.h; ++v) {
        for (int u = 0; u < p.w; ++u) {
          expected.pixels[static_cast<std::size_t>(p.y + v) * size.w + p.x + u] =
              PlainPixel(src, m.w, palette, columns[u], rows[v]);
        }
      }
      Output whole(size.w, size.h);
      s.Convert(src.data(), palette, whole.pixels.data(), size.w, p);
      ASSERT_EQ(whole.pixels, expected.pixels)
          << m.w << "x" << m.h << " in " << size.w << "x" << size.h;
      // Parts drawn one by one, as changed areas are: each lands as the whole would.
      Output parts(size.w, size.h);
      for (int k = 0; k < 40; ++k) {
        PixelRect r{p.x + static_cast<int>(rng() % p.w), p.y + static_cast<int>(rng() % p.h), 0, 0};
        r.w = 1 + static_cast<int>(rng() % (k % 2 == 0 ? 4 : p.w));
        r.h = 1 + static_cast<int>(rng() % (k % 3 == 0 ? 4 : p.h));
        r.w = std::min(r.w, p.x + p.w - r.x);
        r.h = std::min(r.h, p.y + p.h - r.y);
        s.Convert(src.data(), palette, parts.pixels.data(), size.w, r);
        for (int y = r.y; y < r.y + r.h; ++y) {
          for (int x = r.x; x < r.x + r.w; ++x) {
            ASSERT_EQ(parts.At(x, y), expected.At(x, y))
                << m.w << "x" << m.h << " in " << size.w << "x" << size.h << " at " << x << ","
                << y;
          }
        }
      }
    }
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
