#include "platform/sdl/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vurn::sdl {

std::vector<PictureScaler::Tap> PictureScaler::Taps(int source, int output) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(output, 0)));
  if (source <= 0 || output <= 0) return taps;
  // The whole-number blow-up: every source pixel copied `factor` times.
  const int factor = std::max(1, (output + source - 1) / source);
  const int big = source * factor;
  for (int u = 0; u < output; ++u) {
    // Where the output pixel's centre falls in the blown-up image, in its pixel centres.
    const double q = (u + 0.5) * big / output - 0.5;
    Tap t;
    if (q <= 0) {
      t.i = 0;
    } else {
      const int j = static_cast<int>(std::floor(q));
      const int s0 = j / factor, s1 = std::min(j + 1, big - 1) / factor;
      t.i = s0;
      // Between two copies of one source pixel there is nothing to blend; only where
      // the blown-up image steps from one source pixel to the next.
      if (s1 != s0) {
        const int w = static_cast<int>(std::lround((q - j) * 256));
        if (w >= 256) {
          t.i = s1;
        } else {
          t.weight = w;
        }
      }
    }
    taps[static_cast<std::size_t>(u)] = t;
  }
  return taps;
}

void PictureScaler::Reach(const std::vector<Tap>& taps, int source, std::vector<int>& first,
                          std::vector<int>& last) {
  first.assign(static_cast<std::size_t>(source), -1);
  last.assign(static_cast<std::size_t>(source), -1);
  auto note = [&](int s, int u) {
    if (first[s] < 0) first[s] = u;
    last[s] = u;
  };
  for (int u = 0; u < static_cast<int>(taps.size()); ++u) {
    note(taps[u].i, u);
    if (taps[u].weight > 0) note(taps[u].i + 1, u);
  }
  // A source pixel no output pixel reads (only when shrinking) borrows its neighbour's
  // reach, so a change there still counts as a change nearby.
  for (int s = 1; s < source; ++s) {
    if (first[s] < 0) first[s] = last[s] = last[s - 1];
  }
  for (int s = source - 2; s >= 0; --s) {
    if (first[s] < 0) first[s] = last[s] = first[s + 1];
  }
}

void PictureScaler::Layout(int srcW, int srcH, int outW, int outH) {
  srcW_ = std::max(srcW, 0);
  srcH_ = std::max(srcH, 0);
  // The largest 4:3 box that fits, centred.
  int w = outW, h = outH;
  if (static_cast<long>(outW) * 3 > static_cast<long>(outH) * 4) {
    w = static_cast<int>((static_cast<long>(outH) * 4 + 1) / 3);
  } else {
    h = static_cast<int>((static_cast<long>(outW) * 3 + 2) / 4);
  }
  picture_ = {(outW - w) / 2, (outH - h) / 2, std::max(w, 0), std::max(h, 0)};
  columns_ = Taps(srcW_, picture_.w);
  rows_ = Taps(srcH_, picture_.h);
  if (srcW_ > 0 && srcH_ > 0 && !picture_.Empty()) {
    Reach(columns_, srcW_, firstColumn_, lastColumn_);
    Reach(rows_, srcH_, firstRow_, lastRow_);
  }
  for (ScaledRow& r : scaled_) r.pixels.assign(static_cast<std::size_t>(picture_.w), 0);
}

PixelRect PictureScaler::Affected(const DirtyRect& d) const {
  if (d.Empty() || srcW_ == 0 || srcH_ == 0 || picture_.Empty()) return {};
  const int x0 = std::clamp(d.x0, 0, srcW_ - 1), x1 = std::clamp(d.x1, 0, srcW_ - 1);
  const int y0 = std::clamp(d.y0, 0, srcH_ - 1), y1 = std::clamp(d.y1, 0, srcH_ - 1);
  const int u0 = firstColumn_[x0], u1 = lastColumn_[x1];
  const int v0 = firstRow_[y0], v1 = lastRow_[y1];
  return {picture_.x + u0, picture_.y + v0, u1 - u0 + 1, v1 - v0 + 1};
}

inline std::uint32_t PictureScaler::Across(const std::uint8_t* row,
                                           const std::array<std::uint32_t, 256>& palette, Tap t) {
  const std::uint8_t c = row[t.i];
  // A colour blended with its neighbour of the same colour is that colour, to the bit.
  return t.weight == 0 || row[t.i + 1] == c
             ? palette[c]
             : BlendPixels(palette[c], palette[row[t.i + 1]], t.weight);
}

void PictureScaler::ScaleRow(const std::uint8_t* row, const std::array<std::uint32_t, 256>& palette,
                             std::uint32_t* out, const Span& span) const {
  // A row of one colour (a cleared screen, a filled box, the empty stretches of most
  // patterns) is a fill.
  if (std::memcmp(row + span.s0, row + span.s0 + 1, span.SourceWidth() - 1) == 0) {
    std::fill_n(out, span.Width(), palette[row[span.s0]]);
    return;
  }
  for (int u = span.u0; u < span.u1; ++u) *out++ = Across(row, palette, columns_[u]);
}

bool PictureScaler::SameRows(const std::uint8_t* source, int a, int b, const Span& span) const {
  return std::memcmp(source + static_cast<std::ptrdiff_t>(a) * srcW_ + span.s0,
                     source + static_cast<std::ptrdiff_t>(b) * srcW_ + span.s0,
                     span.SourceWidth()) == 0;
}

const std::uint32_t* PictureScaler::Scaled(const std::uint8_t* source,
                                           const std::array<std::uint32_t, 256>& palette, int row,
                                           const Span& span) const {
  for (int k = 0; k < 2; ++k) {
    if (scaled_[k].source == row) {
      older_ = 1 - k;
      return scaled_[k].pixels.data();
    }
  }
  for (int k = 0; k < 2; ++k) {
    if (scaled_[k].source >= 0 && SameRows(source, scaled_[k].source, row, span)) {
      older_ = 1 - k;
      return scaled_[k].pixels.data();
    }
  }
  ScaledRow& r = scaled_[older_];
  older_ = 1 - older_;
  r.source = row;
  ScaleRow(source + static_cast<std::ptrdiff_t>(row) * srcW_, palette, r.pixels.data(), span);
  return r.pixels.data();
}

void PictureScaler::Convert(const std::uint8_t* source,
                            const std::array<std::uint32_t, 256>& palette, std::uint32_t* out,
                            int pitch, PixelRect area) const {
  if (srcW_ == 0 || srcH_ == 0) return;
  // In picture coordinates, cut to the picture.
  const int u0 = std::max(area.x - picture_.x, 0),
            u1 = std::min(area.x + area.w - picture_.x, picture_.w);
  const int v0 = std::max(area.y - picture_.y, 0),
            v1 = std::min(area.y + area.h - picture_.y, picture_.h);
  if (u0 >= u1 || v0 >= v1) return;
  const Tap& last = columns_[u1 - 1];
  const Span span{u0, u1, columns_[u0].i, last.i + (last.weight > 0 ? 1 : 0)};
  const std::size_t width = span.Width();
  if (width <= kNarrow) {
    // The side of an outline, a vertical line: a few pixels on each of many rows, where
    // keeping scaled rows costs more than working out each pixel.
    for (int v = v0; v < v1; ++v) {
      std::uint32_t* line =
          out + static_cast<std::ptrdiff_t>(picture_.y + v) * pitch + picture_.x + u0;
      const Tap t = rows_[v];
      const std::uint8_t* a = source + static_cast<std::ptrdiff_t>(t.i) * srcW_;
      for (int u = u0; u < u1; ++u) {
        const std::uint32_t p = Across(a, palette, columns_[u]);
        if (t.weight == 0) {
          *line++ = p;
        } else {
          const std::uint32_t q = Across(a + srcW_, palette, columns_[u]);
          *line++ = p == q ? p : BlendPixels(p, q, t.weight);
        }
      }
    }
    return;
  }
  for (ScaledRow& r : scaled_) r.source = -1;  // scaled for another area, or another frame
  for (int v = v0; v < v1; ++v) {
    std::uint32_t* line =
        out + static_cast<std::ptrdiff_t>(picture_.y + v) * pitch + picture_.x + u0;
    const Tap t = rows_[v];
    const std::uint32_t* a = Scaled(source, palette, t.i, span);
    if (t.weight == 0 || SameRows(source, t.i, t.i + 1, span)) {
      std::memcpy(line, a, width * sizeof *line);
    } else {
      const std::uint32_t* b = Scaled(source, palette, t.i + 1, span);  // a stays: two are kept
      for (std::size_t k = 0; k < width; ++k)
        line[k] = a[k] == b[k] ? a[k] : BlendPixels(a[k], b[k], t.weight);
    }
  }
}

}  // namespace vurn::sdl
