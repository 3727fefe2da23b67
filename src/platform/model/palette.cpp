#include "platform/model/palette.h"

namespace vurn {
namespace {

// 0..15: the EGA colours. Each channel is 0x00 or 0x2A, plus 0x15 for the bright half;
// colour 6 is brown, its green halved to 0x15 instead of 0x2A.
void AddEgaColours(DacPalette& p) {
  for (int i = 0; i < 16; ++i) {
    const std::uint8_t bright = (i & 8) ? 0x15 : 0x00;
    auto level = [&](int bit) -> std::uint8_t {
      return static_cast<std::uint8_t>(((i & bit) ? 0x2A : 0x00) + bright);
    };
    p[i] = {level(4), level(2), level(1)};
  }
  p[6] = {0x2A, 0x15, 0x00};
}

// 16..31: a grey ramp.
void AddGreys(DacPalette& p) {
  constexpr std::uint8_t kGreys[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                       0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
  for (int i = 0; i < 16; ++i) p[16 + i] = {kGreys[i], kGreys[i], kGreys[i]};
}

// 32..247: three peaks (3F, 1C, 10), each at three saturations, each a ring of 24 hues.
// A ring walks round the colour circle from blue: red rises, blue falls, green rises,
// red falls, blue rises, green falls, four steps each, on a five-level ramp.
void AddHueRings(DacPalette& p) {
  constexpr std::uint8_t kRamps[3][3][5] = {
      {{0x00, 0x10, 0x1F, 0x2F, 0x3F},
       {0x1F, 0x27, 0x2F, 0x37, 0x3F},
       {0x2D, 0x31, 0x36, 0x3A, 0x3F}},
      {{0x00, 0x07, 0x0E, 0x15, 0x1C},
       {0x0E, 0x11, 0x15, 0x18, 0x1C},
       {0x14, 0x16, 0x18, 0x1A, 0x1C}},
      {{0x00, 0x04, 0x08, 0x0C, 0x10},
       {0x08, 0x0A, 0x0C, 0x0E, 0x10},
       {0x0B, 0x0C, 0x0D, 0x0F, 0x10}},
  };
  int index = 32;
  for (const auto& peak : kRamps) {
    for (const auto& ramp : peak) {
      // Channel levels as ramp positions 0 (low) .. 4 (high); start at blue.
      int r = 0, g = 0, b = 4;
      int* const moves[6] = {&r, &b, &g, &r, &b, &g};
      const int direction[6] = {+1, -1, +1, -1, +1, -1};
      for (int leg = 0; leg < 6; ++leg) {
        for (int step = 0; step < 4; ++step) {
          p[index++] = {ramp[r], ramp[g], ramp[b]};
          *moves[leg] += direction[leg];
        }
      }
    }
  }
}

DacPalette BuildDac() {
  DacPalette p{};  // 248..255 stay black
  AddEgaColours(p);
  AddGreys(p);
  AddHueRings(p);
  return p;
}

std::array<Rgb, 256> Scale(const DacPalette& dac) {
  std::array<Rgb, 256> out{};
  auto to8 = [](std::uint8_t v) { return static_cast<std::uint8_t>((v * 255 + 31) / 63); };
  for (int i = 0; i < 256; ++i) out[i] = {to8(dac[i].r), to8(dac[i].g), to8(dac[i].b)};
  return out;
}

}  // namespace

const DacPalette& DefaultDacPalette() {
  static const DacPalette palette = BuildDac();
  return palette;
}

const std::array<Rgb, 256>& DefaultPalette() {
  static const std::array<Rgb, 256> palette = Scale(DefaultDacPalette());
  return palette;
}

}  // namespace vurn
