/*
 * Draws lines, boxes, single pixels and text into one array of colour indices, stored row by row.
 * Each drawing call clips to the current mode's size, widens a shared dirty rectangle and returns
 * the number of pixels it wrote. TakeDirty hands that rectangle over and resets it. In text mode
 * the array is empty, so drawing writes nothing.
 */
#include "platform/model/screen.h"

#include <algorithm>
#include <cstdlib>

#include "platform/model/font.h"

namespace vurn {

Screen::Screen() = default;

// Choosing the mode already set returns false and leaves the picture, cursor and dirty rectangle
// alone.
bool Screen::SetMode(ScreenMode mode) {
  if (mode == mode_) return false;
  mode_ = mode;
  switch (mode) {
    case ScreenMode::Vga12h:
      width_ = 640;
      height_ = 480;
      break;
    case ScreenMode::Vga13h:
      width_ = 320;
      height_ = 200;
      break;
    case ScreenMode::Text:
      width_ = 0;
      height_ = 0;
      break;
  }
  pixels_.assign(static_cast<std::size_t>(width_) * height_, 0);
  ++generation_;
  row_ = column_ = 1;
  current_ = {width_ / 2, height_ / 2};
  // Assigned rather than merged, since the old rectangle was measured in the previous mode's
  // coordinates.
  dirty_ = {0, 0, width_ - 1, height_ - 1};
  return true;
}

void Screen::Wipe() {
  std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
  MarkDirty(0, 0, width_ - 1, height_ - 1);
}

void Screen::Clear() {
  Wipe();
  row_ = column_ = 1;
  current_ = {width_ / 2, height_ / 2};
}

// Only the low byte counts, and in the 16-colour mode what is left above 15 becomes 15: there 20
// gives 15, but 256 gives 0.
std::uint8_t Screen::Reduce(int colour) const {
  const auto low = static_cast<std::uint8_t>(colour & 0xFF);
  if (mode_ == ScreenMode::Vga12h && low > 15) return 15;
  return low;
}

std::uint8_t Screen::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

// Bounds are inclusive on both ends, so the union is a plain minimum and maximum of the corners.
void DirtyRect::Add(const DirtyRect& d) {
  if (d.Empty()) return;
  if (Empty()) {
    *this = d;
    return;
  }
  x0 = std::min(x0, d.x0);
  y0 = std::min(y0, d.y0);
  x1 = std::max(x1, d.x1);
  y1 = std::max(y1, d.y1);
}

void Screen::MarkDirty(int x0, int y0, int x1, int y1) { dirty_.Add({x0, y0, x1, y1}); }

DirtyRect Screen::TakeDirty() {
  DirtyRect d = dirty_;
  dirty_ = {};
  return d;
}

int Screen::Plot(int x, int y, std::uint8_t c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = c;
  MarkDirty(x, y, x, y);
  return 1;
}

// The ends may come in either order. The result counts only what is left after clipping: from -5
// to 3 writes 4 pixels.
int Screen::HorizontalSpan(int x0, int x1, int y, std::uint8_t c) {
  if (x0 > x1) std::swap(x0, x1);
  if (y < 0 || y >= height_) return 0;
  x0 = std::max(x0, 0);
  x1 = std::min(x1, width_ - 1);
  if (x0 > x1) return 0;
  auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
  std::fill(row + x0, row + x1 + 1, c);
  MarkDirty(x0, y, x1, y);
  return x1 - x0 + 1;
}

int Screen::VerticalSpan(int x, int y0, int y1, std::uint8_t c) {
  if (y0 > y1) std::swap(y0, y1);
  if (x < 0 || x >= width_) return 0;
  y0 = std::max(y0, 0);
  y1 = std::min(y1, height_ - 1);
  if (y0 > y1) return 0;
  for (int y = y0; y <= y1; ++y) pixels_[static_cast<std::size_t>(y) * width_ + x] = c;
  MarkDirty(x, y0, x, y1);
  return y1 - y0 + 1;
}

int Screen::DrawLine(Point a, Point b, int colour) {
  // The current point moves to b even when the whole line is off the screen.
  current_ = b;  // before clipping
  const std::uint8_t c = Reduce(colour);
  if (a.y == b.y) return HorizontalSpan(a.x, b.x, a.y, c);
  if (a.x == b.x) return VerticalSpan(a.x, a.y, b.y, c);
  // A slanted line: Bresenham from a to b, both ends lit, clipped pixel by pixel.
  // Lines wholly beyond one edge are dropped before walking them.
  if ((a.x < 0 && b.x < 0) || (a.y < 0 && b.y < 0) || (a.x >= width_ && b.x >= width_) ||
      (a.y >= height_ && b.y >= height_)) {
    return 0;
  }
  // 64-bit steps: far-off end points must not overflow the error terms.
  const std::int64_t dx = std::llabs(std::int64_t{b.x} - a.x), sx = a.x < b.x ? 1 : -1;
  const std::int64_t dy = -std::llabs(std::int64_t{b.y} - a.y), sy = a.y < b.y ? 1 : -1;
  // dy is kept negative, so one error term steers both axes and a single pass may step in x, y or
  // both. From (0,0) to (4,2) it starts at 4 - 2 = 2 and lights (0,0), (1,1), (2,1), (3,2) and
  // (4,2).
  std::int64_t err = dx + dy;
  std::int64_t x = a.x, y = a.y;
  int written = 0;
  for (;;) {
    written += Plot(static_cast<int>(x), static_cast<int>(y), c);
    if (x == b.x && y == b.y) break;
    // Past an edge and moving away from it: nothing more can land on the screen.
    if ((sx > 0 && x >= width_) || (sx < 0 && x < 0) || (sy > 0 && y >= height_) ||
        (sy < 0 && y < 0)) {
      break;
    }
    const std::int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
  return written;
}

// The result counts writes, not distinct pixels: each side includes its corners, so a 3x3 box
// wholly on the screen returns 12.
int Screen::DrawBox(Point a, Point b, int colour) {
  const std::uint8_t c = Reduce(colour);
  int written = HorizontalSpan(a.x, b.x, a.y, c);
  written += HorizontalSpan(a.x, b.x, b.y, c);
  written += VerticalSpan(a.x, a.y, b.y, c);
  written += VerticalSpan(b.x, a.y, b.y, c);
  current_ = b;
  return written;
}

int Screen::FillBox(Point a, Point b, int colour) {
  const std::uint8_t c = Reduce(colour);
  current_ = b;
  // Sorting before clipping lets a and b be any two opposite corners.
  const int x0 = std::max(std::min(a.x, b.x), 0), x1 = std::min(std::max(a.x, b.x), width_ - 1);
  const int y0 = std::max(std::min(a.y, b.y), 0), y1 = std::min(std::max(a.y, b.y), height_ - 1);
  if (x0 > x1 || y0 > y1) return 0;
  for (int y = y0; y <= y1; ++y) {
    auto row = pixels_.begin() + static_cast<std::ptrdiff_t>(y) * width_;
    std::fill(row + x0, row + x1 + 1, c);
  }
  MarkDirty(x0, y0, x1, y1);
  return (x1 - x0 + 1) * (y1 - y0 + 1);
}

int Screen::SetPixel(Point p, int colour) {
  current_ = p;
  return Plot(p.x, p.y, Reduce(colour));
}

// Rows and columns follow from the cell size: 480/16 and 640/8, or 200/8 and 320/8.
int Screen::TextRows() const { return mode_ == ScreenMode::Vga13h ? 25 : 30; }
int Screen::TextColumns() const { return mode_ == ScreenMode::Vga13h ? 40 : 80; }

void Screen::LocateCursor(int row, int column) {
  row_ = std::clamp(row, 1, TextRows());
  column_ = std::clamp(column, 1, TextColumns());
}

void Screen::NewLine() {
  column_ = 1;
  ++row_;
}

int Screen::PrintChar(unsigned char ch) {
  // The cursor may rest one column past the end, and the wrap waits for the next character, so a
  // text that exactly fills its line doesn't start a new one.
  if (column_ > TextColumns()) NewLine();  // a text that overruns its line wraps
  if (row_ > TextRows() || mode_ == ScreenMode::Text) {
    ++column_;
    return 0;  // below the last row: nothing scrolls, the text is lost
  }
  const bool tall = mode_ == ScreenMode::Vga12h;
  const int cellHeight = tall ? 16 : 8;
  const int left = (column_ - 1) * 8, top = (row_ - 1) * cellHeight;
  const std::uint8_t* rows = tall ? font::Glyph8x16(ch).data() : font::Glyph8x8(ch).data();
  for (int r = 0; r < cellHeight; ++r) {
    auto line = pixels_.begin() + static_cast<std::ptrdiff_t>(top + r) * width_ + left;
    // The highest bit is the leftmost pixel. Clear bits write 0, so the whole cell is replaced,
    // background included, and the count is always the full 64 or 128.
    for (int b = 0; b < 8; ++b) line[b] = (rows[r] & (0x80 >> b)) ? 15 : 0;
  }
  MarkDirty(left, top, left + 7, top + cellHeight - 1);
  ++column_;
  return 8 * cellHeight;
}

}  // namespace vurn
