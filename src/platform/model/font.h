// The text font: an open bitmap font (Spleen) turned into tables by tools/make_font.py.
// Each row is one byte, bit 7 the leftmost pixel.
#pragma once

#include <cstdint>
#include <span>

namespace vurn::font {

// The 8x16 glyph of a character for the 16-row cells of mode 12h.
std::span<const std::uint8_t, 16> Glyph8x16(unsigned char c);

// The 8x8 cell of a character for mode 13h: Spleen's 5x8 glyph centred in 8 columns.
std::span<const std::uint8_t, 8> Glyph8x8(unsigned char c);

}  // namespace vurn::font
