// The emulated VGA screen: mode 12h (640x480, 16 colours) or 13h (320x200, 256 colours),
// a framebuffer of colour indices, the current point, and the text grid.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vurn {

enum class ScreenMode : std::uint8_t { Text = 0, Vga12h = 12, Vga13h = 13 };

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// The part of the framebuffer written since the host last took it, as a bounding box.
struct DirtyRect {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive; empty when x1 < x0
  bool Empty() const { return x1 < x0 || y1 < y0; }
  // Grows to the bounding box of itself and `d`; an empty one adds nothing.
  void Add(const DirtyRect& d);
};

class Screen {
 public:
  Screen();

  // A real change clears the picture, homes the cursor and centres the current point;
  // asking for the mode already set does nothing at all. Returns whether it changed.
  bool SetMode(ScreenMode mode);
  void Clear();

  // Each returns the number of pixels it wrote after clipping. Colour numbers are
  // reduced to what the mode can show.
  int DrawLine(Point a, Point b, int colour);
  int DrawBox(Point a, Point b, int colour);
  int FillBox(Point a, Point b, int colour);
  int SetPixel(Point p, int colour);

  // The text grid, rows and columns from 1.
  void LocateCursor(int row, int column);
  // Prints at the cursor and moves it on; returns the pixels written.
  int PrintChar(unsigned char c);
  void NewLine();

  ScreenMode Mode() const { return mode_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int TextRows() const;
  int TextColumns() const;
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }
  Point CurrentPoint() const { return current_; }
  void SetCurrentPoint(Point p) { current_ = p; }

  // Colour index at (x, y); 0 off the screen.
  std::uint8_t At(int x, int y) const;
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

  // What the mode makes of a colour number: the low byte, and in mode 12h at most 15.
  std::uint8_t Reduce(int colour) const;

  DirtyRect TakeDirty();
  // Bumped on every change of mode, so a host knows the whole picture changed.
  std::uint32_t ModeGeneration() const { return generation_; }

 private:
  int Plot(int x, int y, std::uint8_t c);
  int HorizontalSpan(int x0, int x1, int y, std::uint8_t c);
  int VerticalSpan(int x, int y0, int y1, std::uint8_t c);
  void MarkDirty(int x0, int y0, int x1, int y1);
  void Wipe();

  ScreenMode mode_ = ScreenMode::Text;
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> pixels_;
  Point current_;
  int row_ = 1, column_ = 1;
  DirtyRect dirty_;
  std::uint32_t generation_ = 0;
};

}  // namespace vurn
