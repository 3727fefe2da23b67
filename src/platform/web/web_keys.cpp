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
    {"Home", 71}, {"ArrowUp", 72}, {"PageUp", 73}, {"ArrowLeft", 75}, {"ArrowRight", 77},
    {"End", 79}, {"ArrowDown", 80}, {"PageDown", 81}, {"Insert", 82}, {"Delete", 83},
}};

// The keypad's digits and point with Num Lock off: the cursor keys they carry.
constexpr std::array<NamedCode, 11> kKeypadCursorKeys = {{
    {"Numpad7", 71}, {"Numpad8", 72}, {"Numpad9", 73}, {"Numpad4", 75},
    {"Numpad5", 76},  // the centre key: no arrow, but still a key
    {"Numpad6", 77}, {"Numpad1", 79}, {"Numpad2", 80}, {"Numpad3", 81}, {"Numpad0", 82},
    {"NumpadDecimal", 83},
}};

// The PC's scan codes of the letter keys, by position: Q W E R T Y U I O P are 16 to
// 25, A S D F G H J K L 30 to 38, Z X C V B N M 44 to 50. Alt+letter gives these.
constexpr std::array<std::uint8_t, 26> kLetterScanCodes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // a .. m
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // n .. z
};

std::optional<std::uint8_t> Find(std::string_view code, const auto& table) {
  for (const NamedCode& k : table) {
    if (k.code == code) return k.scanCode;
  }
  return std::nullopt;
}

// F1 to F10 and their Shift, Ctrl and Alt forms: 59.., 84.., 94.., 104..; F11 and F12
// come after the rest on the enhanced keyboard: 133/134, 135/136, 137/138, 139/140.
std::uint8_t FunctionKeyCode(int n, unsigned mod) {  // n: 1 to 12
  const int form = (mod & kAlt) ? 3 : (mod & kCtrl) ? 2 : (mod & kShift) ? 1 : 0;
  if (n <= 10) {
    constexpr std::array<int, 4> kFirst = {59, 84, 94, 104};
    return static_cast<std::uint8_t>(kFirst[form] + n - 1);
  }
  return static_cast<std::uint8_t>(133 + 2 * form + (n - 11));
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

// "KeyA" to "KeyZ": the letter key at that place, 0 to 25.
std::optional<int> LetterPosition(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') return code[3] - 'A';
  return std::nullopt;
}

}  // namespace

std::optional<std::string> KeyDownText(std::string_view code, std::string_view key, unsigned mod) {
  if (code == "Escape") return std::string(1, kEsc);
  if (code == "Enter" || code == "NumpadEnter") return std::string("\r");
  if (code == "Backspace") return std::string("\b");
  if (code == "Tab") {
    if (mod & kAlt) return ExtendedKey(165);
    if (mod & kCtrl) return ExtendedKey(148);
    if (mod & kShift) return ExtendedKey(15);
    return std::string("\t");
  }
  // The Windows keys and the menu key were not on the PC's keyboard; they give the codes
  // later keyboards sent, so that a child pressing them gets a key like any other.
  if (code == "MetaLeft" || code == "OSLeft") return ExtendedKey(91);
  if (code == "MetaRight" || code == "OSRight") return ExtendedKey(92);
  if (code == "ContextMenu") return ExtendedKey(93);
  if (const int n = FunctionKeyNumber(code)) return ExtendedKey(FunctionKeyCode(n, mod));
  if (const auto c = Find(code, kCursorKeys)) return ExtendedKey(*c);
  if (!(mod & kNumLock)) {
    if (const auto c = Find(code, kKeypadCursorKeys)) return ExtendedKey(*c);
  }
  // AltGr (reported as AltGraph, often with Alt and Ctrl as well) types characters, as
  // AltGr+Q types @ on a German layout: those come as typed below.
  const bool altGraph = (mod & kAltGraph) != 0;
  if ((mod & kAlt) && !altGraph) {
    if (const auto at = LetterPosition(code)) return ExtendedKey(kLetterScanCodes[*at]);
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
