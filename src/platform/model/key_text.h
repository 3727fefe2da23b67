// Key texts: one character for an ordinary key, NUL plus the PC scan code for an
// extended key.
#pragma once

#include <cstdint>
#include <string>

namespace vurn {

inline std::string ExtendedKey(std::uint8_t scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}

inline constexpr char kEsc = 27;

// How a key text shows in a trace: printable characters as themselves, every other
// byte as #code, so an arrow reads #0#72.
std::string KeyTextForTrace(const std::string& keyText);

}  // namespace vurn
