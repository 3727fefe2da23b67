// Key texts: one character for an ordinary key, NUL plus the PC scan code for an
// extended key; and the one table of those scan codes, which the real host's key mapping
// and the simulator's key names both read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vurn {

inline std::string ExtendedKey(std::uint8_t scanCode) {
  return std::string(1, '\0') + static_cast<char>(scanCode);
}

inline constexpr char kEsc = 27;

// The classic PC scan codes an extended key text carries.
namespace scan {

// The grey cursor block; the keypad gives the same codes with Num Lock off, and its
// centre key (no arrow on it) 76.
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPageUp = 73, kLeft = 75, kKeypadCentre = 76,
                              kRight = 77, kEnd = 79, kDown = 80, kPageDown = 81, kInsert = 82,
                              kDelete = 83;
// Tab with a modifier: plain Tab is the character 9.
inline constexpr std::uint8_t kShiftTab = 15, kCtrlTab = 148, kAltTab = 165;
// Not on the PC's own keyboard: the codes later keyboards sent for them.
inline constexpr std::uint8_t kLeftWindows = 91, kRightWindows = 92, kMenu = 93;

// Which modifier, if any, changes a function key's code; Alt wins over Ctrl over Shift.
enum class Form { Plain, Shift, Ctrl, Alt };

// F1 to F12 (n from 1). F1 to F10 and their Shift, Ctrl and Alt forms are 59.., 84..,
// 94.., 104..; F11 and F12 came later with the enhanced keyboard and sit after the
// rest: 133/134, 135/136, 137/138, 139/140.
constexpr std::uint8_t FunctionKey(int n, Form form = Form::Plain) {
  const int f = static_cast<int>(form);
  if (n <= 10) {
    constexpr int kFirst[] = {59, 84, 94, 104};
    return static_cast<std::uint8_t>(kFirst[f] + n - 1);
  }
  return static_cast<std::uint8_t>(133 + 2 * f + (n - 11));
}

// A letter key's own code, by its place on the keyboard (Alt+letter gives it): Q W E R
// T Y U I O P are 16 to 25, A S D F G H J K L 30 to 38, Z X C V B N M 44 to 50.
// `letter` is 'a' to 'z'.
constexpr std::uint8_t Letter(char letter) {
  constexpr std::uint8_t kByLetter[26] = {
      30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a .. m
      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n .. z
  };
  return kByLetter[letter - 'a'];
}

// A press of a mouse button, a finger or a pen: a key like any other key without a
// meaning of its own, so it sounds and moves on as such a key does. No key of a PC
// keyboard has this code (the BIOS's extended key codes end at 166), so no real key is
// ever taken for it, and being two characters long keeps it clear of every key text the
// show compares with (Esc, Space, + and -, the letters).
inline constexpr std::uint8_t kPointerPress = 255;

}  // namespace scan

// The key text of one pointer press (the simulator's "click"); the trace shows it
// as #0#255.
inline std::string PointerPressKey() { return ExtendedKey(scan::kPointerPress); }

// How a key text shows in a trace: printable characters as themselves, every other
// byte as #code, so the up arrow reads #0H and F11 #0#133.
std::string KeyTextForTrace(const std::string& keyText);

// The key text of a key as the simulator names it: one printable character, or one of
// space esc enter tab backspace up down left right home end pgup pgdn ins del f1..f12
// shift ctrl alt (the last three go down without a key text: "") click (a pointer
// press), or any key text as the trace writes it ("#27", "#0H", "#0#26": the form of a
// key beyond ASCII). Nothing when unknown.
std::optional<std::string> KeyTextFromName(std::string_view name);

}  // namespace vurn
