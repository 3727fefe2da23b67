#include "platform/web/web_keys.h"

#include <array>
#include <cstdint>

#include "platform/model/key_text.h"

namespace vurn::web {
namespace {

struct NamedCode {
  std::string_view code;
  std::uint8_t scanCode;
};

// The grey cursor-block keys.
constexpr std::array<NamedCode, 10> kCursorKeys = {{
    {"Home", scan::kHome},
    {"ArrowUp", scan::kUp},
    {"PageUp", scan::kPageUp},
    {"ArrowLeft", scan::kLeft},
    {"ArrowRight", scan::kRight},
    {"End", scan::kEnd},
    {"ArrowDown", scan::kDown},
    {"PageDown", scan::kPageDown},
    {"Insert", scan::kInsert},
    {"Delete", scan::kDelete},
}};

// The keypad's digits and point with Num Lock off: the cursor keys they carry.
constexpr std::array<NamedCode, 11> kKeypadCursorKeys = {{
    {"Numpad7", scan::kHome},
    {"Numpad8", scan::kUp},
    {"Numpad9", scan::kPageUp},
    {"Numpad4", scan::kLeft},
    {"Numpad5", scan::kKeypadCentre},
    {"Numpad6", scan::kRight},
    {"Numpad1", scan::kEnd},
    {"Numpad2", scan::kDown},
    {"Numpad3", scan::kPageDown},
    {"Numpad0", scan::kInsert},
    {"NumpadDecimal", scan::kDelete},
}};

std::optional<std::uint8_t> Find(std::string_view code, const auto& table) {
  for (const NamedCode& k : table) {
    if (k.code == code) return k.scanCode;
  }
  return std::nullopt;
}

scan::Form FunctionKeyForm(unsigned mod) {
  if (mod & kAlt) return scan::Form::Alt;
  if (mod & kCtrl) return scan::Form::Ctrl;
  if (mod & kShift) return scan::Form::Shift;
  return scan::Form::Plain;
}

// "F1" to "F12" as 1 to 12; 0 for any other code.
int FunctionKeyNumber(std::string_view code) {
  if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return 0;
  int n = 0;
  for (const char c : code.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 12 ? n : 0;
}

// "KeyA" to "KeyZ": the letter printed on the key at that place, 'a' to 'z'.
std::optional<char> LetterAtPlace(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<char>(code[3] - 'A' + 'a');
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> KeyDownText(std::string_view code, std::string_view key, unsigned mod) {
  if (code == "Escape") return std::string(1, kEsc);
  if (code == "Enter" || code == "NumpadEnter") return std::string("\r");
  if (code == "Backspace") return std::string("\b");
  if (code == "Tab") {
    if (mod & kAlt) return ExtendedKey(scan::kAltTab);
    if (mod & kCtrl) return ExtendedKey(scan::kCtrlTab);
    if (mod & kShift) return ExtendedKey(scan::kShiftTab);
    return std::string("\t");
  }
  // The Windows keys and the menu key were not on the PC's keyboard; they give the codes
  // later keyboards sent, so that a child pressing them gets a key like any other.
  if (code == "MetaLeft" || code == "OSLeft") return ExtendedKey(scan::kLeftWindows);
  if (code == "MetaRight" || code == "OSRight") return ExtendedKey(scan::kRightWindows);
  if (code == "ContextMenu") return ExtendedKey(scan::kMenu);
  if (const int n = FunctionKeyNumber(code))
    return ExtendedKey(scan::FunctionKey(n, FunctionKeyForm(mod)));
  if (const auto c = Find(code, kCursorKeys)) return ExtendedKey(*c);
  if (!(mod & kNumLock)) {
    if (const auto c = Find(code, kKeypadCursorKeys)) return ExtendedKey(*c);
  }
  // AltGr (reported as AltGraph, often with Alt and Ctrl as well) types characters, as
  // AltGr+Q types @ on a German layout: those come as typed below.
  const bool altGraph = (mod & kAltGraph) != 0;
  if ((mod & kAlt) && !altGraph) {
    if (const auto letter = LetterAtPlace(code)) return ExtendedKey(scan::Letter(*letter));
  }
  const bool oneCharacter = key.size() == 1;
  const char c = oneCharacter ? key[0] : '\0';
  // Ctrl+letter is the letter's control code, 1 to 26, by the layout's letter.
  if ((mod & kCtrl) && !(mod & kAlt) && !altGraph) {
    if (c >= 'a' && c <= 'z') return std::string(1, static_cast<char>(c - 'a' + 1));
    if (c >= 'A' && c <= 'Z') return std::string(1, static_cast<char>(c - 'A' + 1));
  }
  // A printable ASCII character as typed; anything longer is a key's name ("Shift",
  // "Dead", "CapsLock") or a character beyond ASCII, which the show never had.
  if (oneCharacter && c >= 32 && c <= 126) return std::string(1, c);
  return std::nullopt;
}

}  // namespace vurn::web
