// The standard VGA default 256-colour palette, built from its documented construction.
#pragma once

#include <array>
#include <cstdint>

namespace vurn {

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// 6-bit DAC levels (0x00 to 0x3F) of the 256 entries.
using DacPalette = std::array<Rgb, 256>;

// The palette as the DAC holds it, levels 0..63.
const DacPalette& DefaultDacPalette();

// The same palette scaled to 8 bits per channel (v * 255 / 63, rounded).
const std::array<Rgb, 256>& DefaultPalette();

}  // namespace vurn
