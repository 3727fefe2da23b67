// Pixels for a screen of 10 bits a channel (an X server of depth 30, as some monitors
// have). The picture is drawn and blended at 8 bits a channel (XRGB8888), as for every
// other screen, and then widened where it changed: each channel to 10 bits by repeating
// its top two bits below it (0 stays 0, 255 becomes 1023), into the places the screen's
// masks give.
#pragma once

#include <cstdint>

#include "platform/model/picture_scaler.h"

namespace vurn {

class DeepPixels {
 public:
  // The screen's red, green and blue masks: 10 bits each, anywhere in 32.
  DeepPixels(std::uint32_t red, std::uint32_t green, std::uint32_t blue);

  std::uint32_t Widen(std::uint32_t xrgb8888) const {
    return Channel(xrgb8888 >> 16, red_) | Channel(xrgb8888 >> 8, green_) |
           Channel(xrgb8888, blue_);
  }

  // Widens `area` of `from` (XRGB8888) into the same area of `to`; pitches in pixels.
  void Widen(const std::uint32_t* from, int fromPitch, std::uint32_t* to, int toPitch,
             PixelRect area) const;

 private:
  static std::uint32_t Channel(std::uint32_t value, int shift) {
    const std::uint32_t v = value & 0xFFu;
    return ((v << 2) | (v >> 6)) << shift;
  }
  int red_, green_, blue_;  // where each channel's lowest bit sits
};

}  // namespace vurn
