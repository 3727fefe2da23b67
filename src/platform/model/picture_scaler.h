// The screen's colour indices as the window's pixels: a 4:3 picture in the middle of the
// window, black bars beside or above it, scaled "sharp bilinear": each axis is first
// blown up by a whole factor with every pixel copied (the smallest factor that reaches
// the window's size), then smoothly scaled down to the window. Every source pixel comes
// out the same size, give or take one blended edge, and nothing is blurred. 320x200 is
// stretched to 4:3 too, each pixel 1.2 times taller than wide, as monitors showed it.
//
// Plain C++ over 32-bit pixels with 8-bit channels in any order: the desktop's windows
// and the browser's canvas show the same pixels through it, and it is tested without
// a window.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/model/screen.h"

namespace vurn {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Empty() const { return w <= 0 || h <= 0; }
};

class PictureScaler {
 public:
  // A source of srcW x srcH shown in an output of outW x outH.
  void Layout(int srcW, int srcH, int outW, int outH);

  int SourceWidth() const { return srcW_; }
  int SourceHeight() const { return srcH_; }
  // Where the picture lies in the output; the rest is the black bars.
  PixelRect Picture() const { return picture_; }

  // The output pixels that depend on the source pixels in `dirty` (inclusive bounds).
  PixelRect Affected(const DirtyRect& dirty) const;

  // Writes the output pixels of `area` (inside Picture()) from the colour indices
  // `source` (srcW x srcH, row by row), each looked up in `palette`: 32-bit pixels in
  // the output's own format. `out` is the output's first pixel, `pitch` its row length
  // in pixels.
  void Convert(const std::uint8_t* source, const std::array<std::uint32_t, 256>& palette,
               std::uint32_t* out, int pitch, PixelRect area) const;

 private:
  // One output pixel along an axis: source pixel i, blended with i + 1 by weight/256.
  struct Tap {
    int i = 0;
    int weight = 0;  // 0 to 255
  };
  static std::vector<Tap> Taps(int source, int output);
  // For each source pixel, the first and last output pixel along the axis reading it.
  static void Reach(const std::vector<Tap>& taps, int source, std::vector<int>& first,
                    std::vector<int>& last);
  // The output columns u0 to u1 - 1 being drawn, and the source columns s0 to s1 they
  // read.
  struct Span {
    int u0, u1, s0, s1;
    std::size_t Width() const { return static_cast<std::size_t>(u1 - u0); }
    std::size_t SourceWidth() const { return static_cast<std::size_t>(s1 - s0 + 1); }
  };
  // Areas at most this many output pixels wide are drawn pixel by pixel.
  static constexpr std::size_t kNarrow = 8;
  // The colour of one output column on source row `row`.
  static std::uint32_t Across(const std::uint8_t* row,
                              const std::array<std::uint32_t, 256>& palette, Tap t);
  void ScaleRow(const std::uint8_t* row, const std::array<std::uint32_t, 256>& palette,
                std::uint32_t* out, const Span& span) const;
  const std::uint32_t* Scaled(const std::uint8_t* source,
                              const std::array<std::uint32_t, 256>& palette, int row,
                              const Span& span) const;
  // Whether source rows a and b hold the same colours over the span.
  bool SameRows(const std::uint8_t* source, int a, int b, const Span& span) const;

  int srcW_ = 0, srcH_ = 0;
  PixelRect picture_;
  std::vector<Tap> columns_, rows_;
  std::vector<int> firstColumn_, lastColumn_, firstRow_, lastRow_;
  // Source rows scaled across, the two most recent: an output row is a copy of one or a
  // blend of two neighbours, and the next output row mostly needs the same ones (or
  // rows of the same colours: the show's pictures repeat from row to row far more
  // often than not).
  struct ScaledRow {
    int source = -1;
    std::vector<std::uint32_t> pixels;
  };
  mutable std::array<ScaledRow, 2> scaled_;
  mutable int older_ = 0;
};

// Blends two pixels channel by channel: weight/256 of b. Works for any format with
// four 8-bit channels, whatever their order.
inline std::uint32_t BlendPixels(std::uint32_t a, std::uint32_t b, int weight) {
  const auto w = static_cast<std::uint32_t>(weight), v = 256 - w;
  const std::uint32_t rb = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
  const std::uint32_t ag =
      (((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
  return rb | ag;
}

}  // namespace vurn
