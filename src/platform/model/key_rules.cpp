#include "platform/model/key_rules.h"

#include <array>

#include "platform/model/key_text.h"

namespace vurn::keys {
namespace {

// Which rules a place follows besides its scan code.
enum class Block {
  Typing,    // the characters of the main block: Alt and Ctrl give codes of their own
  Keypad,    // digits and point: cursor keys with Num Lock off
  Modifier,  // Shift, Ctrl, Alt, AltGr and the lock keys
  Other,
};

struct Place {
  std::string_view code;
  std::uint8_t scan;
  Block block;
};

constexpr std::array<Place, 83> kPlaces = {{
    {"Escape", 1, Block::Other},
    {"Digit1", 2, Block::Typing},
    {"Digit2", 3, Block::Typing},
    {"Digit3", 4, Block::Typing},
    {"Digit4", 5, Block::Typing},
    {"Digit5", 6, Block::Typing},
    {"Digit6", 7, Block::Typing},
    {"Digit7", 8, Block::Typing},
    {"Digit8", 9, Block::Typing},
    {"Digit9", 10, Block::Typing},
    {"Digit0", 11, Block::Typing},
    {"Minus", 12, Block::Typing},
    {"Equal", 13, Block::Typing},
    {"Backspace", 14, Block::Other},
    {"Tab", 15, Block::Other},
    {"KeyQ", 16, Block::Typing},
    {"KeyW", 17, Block::Typing},
    {"KeyE", 18, Block::Typing},
    {"KeyR", 19, Block::Typing},
    {"KeyT", 20, Block::Typing},
    {"KeyY", 21, Block::Typing},
    {"KeyU", 22, Block::Typing},
    {"KeyI", 23, Block::Typing},
    {"KeyO", 24, Block::Typing},
    {"KeyP", 25, Block::Typing},
    {"BracketLeft", 26, Block::Typing},
    {"BracketRight", 27, Block::Typing},
    {"Enter", 28, Block::Other},
    {"ControlLeft", 29, Block::Modifier},
    {"KeyA", 30, Block::Typing},
    {"KeyS", 31, Block::Typing},
    {"KeyD", 32, Block::Typing},
    {"KeyF", 33, Block::Typing},
    {"KeyG", 34, Block::Typing},
    {"KeyH", 35, Block::Typing},
    {"KeyJ", 36, Block::Typing},
    {"KeyK", 37, Block::Typing},
    {"KeyL", 38, Block::Typing},
    {"Semicolon", 39, Block::Typing},
    {"Quote", 40, Block::Typing},
    {"Backquote", 41, Block::Typing},
    {"ShiftLeft", 42, Block::Modifier},
    {"Backslash", 43, Block::Typing},
    {"KeyZ", 44, Block::Typing},
    {"KeyX", 45, Block::Typing},
    {"KeyC", 46, Block::Typing},
    {"KeyV", 47, Block::Typing},
    {"KeyB", 48, Block::Typing},
    {"KeyN", 49, Block::Typing},
    {"KeyM", 50, Block::Typing},
    {"Comma", 51, Block::Typing},
    {"Period", 52, Block::Typing},
    {"Slash", 53, Block::Typing},
    {"ShiftRight", 54, Block::Modifier},
    {"NumpadMultiply", 55, Block::Other},
    {"AltLeft", 56, Block::Modifier},
    {"Space", 57, Block::Other},
    {"CapsLock", 58, Block::Modifier},
    {"NumLock", 69, Block::Modifier},
    {"ScrollLock", 70, Block::Modifier},
    {"Numpad7", 71, Block::Keypad},
    {"Numpad8", 72, Block::Keypad},
    {"Numpad9", 73, Block::Keypad},
    {"NumpadSubtract", 74, Block::Other},
    {"Numpad4", 75, Block::Keypad},
    {"Numpad5", 76, Block::Keypad},
    {"Numpad6", 77, Block::Keypad},
    {"NumpadAdd", 78, Block::Other},
    {"Numpad1", 79, Block::Keypad},
    {"Numpad2", 80, Block::Keypad},
    {"Numpad3", 81, Block::Keypad},
    {"Numpad0", 82, Block::Keypad},
    {"NumpadDecimal", 83, Block::Keypad},
    // The 102-key keyboard's key beside left Shift, and the Japanese keyboard's two.
    {"IntlBackslash", 86, Block::Typing},
    {"IntlRo", 115, Block::Typing},
    {"IntlYen", 125, Block::Typing},
    // The enhanced keyboard's copies: the codes of the keys they copy.
    {"NumpadEnter", 28, Block::Other},
    {"ControlRight", 29, Block::Modifier},
    {"NumpadDivide", 53, Block::Other},
    {"AltRight", 56, Block::Modifier},
    {"MetaLeft", scan::kLeftWindows, Block::Other},
    {"MetaRight", scan::kRightWindows, Block::Other},
    {"ContextMenu", scan::kMenu, Block::Other},
}};

const Place* Find(std::string_view code) {
  for (const Place& p : kPlaces) {
    if (p.code == code) return &p;
  }
  return nullptr;
}

struct Named {
  std::string_view code;
  std::uint8_t scan;
};

// The grey cursor block, whose codes the keypad gives with Num Lock off.
constexpr std::array<Named, 10> kCursorKeys = {{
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

std::optional<std::uint8_t> CursorKey(std::string_view code) {
  for (const Named& k : kCursorKeys) {
    if (k.code == code) return k.scan;
  }
  return std::nullopt;
}

// "F1" to "F12" as 1 to 12; 0 for any other place.
int FunctionKeyNumber(std::string_view code) {
  if (code.size() < 2 || code.size() > 3 || code[0] != 'F') return 0;
  int n = 0;
  for (const char c : code.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 12 ? n : 0;
}

// "KeyA" to "KeyZ": the letter printed there on a US keyboard, 'a' to 'z'.
char LetterAt(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return static_cast<char>(code[3] - 'A' + 'a');
  }
  return '\0';
}

scan::Form FunctionKeyForm(unsigned mod) {
  if (mod & (kAlt | kAltGraph)) return scan::Form::Alt;
  if (mod & kCtrl) return scan::Form::Ctrl;
  if (mod & kShift) return scan::Form::Shift;
  return scan::Form::Plain;
}

std::string Character(char c) { return std::string(1, c); }

// Alt with a key of the main block, as the enhanced BIOS gave it: a letter its own
// code, the digit row 1 to 0 and the two keys after it 120 to 131, the rest their own
// code (Alt+[ is NUL 26). Space stays a space.
std::string AltTypingKey(const Place& p) {
  if (p.scan >= 2 && p.scan <= 13) return ExtendedKey(static_cast<std::uint8_t>(120 + p.scan - 2));
  return ExtendedKey(p.scan);
}

// Ctrl with a key of the main block, as the BIOS gave it: a letter its control code (by
// the layout's letter), Ctrl+2 NUL 3, Ctrl+6 code 30, Ctrl+- code 31. Where the BIOS gave
// nothing at all (Ctrl+1) the key's own code, so that the press still answers. Ctrl+[,
// Ctrl+] and Ctrl+\ gave 27, 29 and 28 on the PC; Ctrl+[ would then count as Esc, and a
// child leaning on Ctrl could leave Kid-Secure mode: they give their own code too.
std::string CtrlTypingKey(const Press& press, const Place& p) {
  char letter = press.layoutLetter;
  if (letter < 'a' || letter > 'z') letter = LetterAt(p.code);
  if (letter != '\0') return Character(static_cast<char>(letter - 'a' + 1));
  if (p.code == "Digit2") return ExtendedKey(3);
  if (p.code == "Digit6") return Character(30);
  if (p.code == "Minus") return Character(31);
  return ExtendedKey(p.scan);
}

// The last character of UTF-8 text: its code point, or nothing when the text is
// empty; a broken sequence counts as a character beyond ASCII.
std::optional<char32_t> LastCharacter(std::string_view utf8) {
  if (utf8.empty()) return std::nullopt;
  std::size_t start = utf8.size() - 1;
  while (start > 0 && (static_cast<unsigned char>(utf8[start]) & 0xC0) == 0x80) --start;
  const auto lead = static_cast<unsigned char>(utf8[start]);
  if (lead < 0x80) return start == utf8.size() - 1 ? lead : 0xFFFD;
  return 0xFFFD;  // beyond ASCII: which character does not matter here
}

}  // namespace

std::uint8_t ScanCodeAt(std::string_view place) {
  if (const Place* p = Find(place)) return p->scan;
  if (const int n = FunctionKeyNumber(place)) return scan::FunctionKey(n);
  if (const auto c = CursorKey(place)) return *c;
  return kNoPcCode;
}

bool IsModifierPlace(std::string_view place) {
  const Place* p = Find(place);
  return p != nullptr && p->block == Block::Modifier;
}

std::optional<std::string> OwnKeyText(const Press& press) {
  const std::string_view code = press.place;
  const unsigned mod = press.modifiers;
  if (code == "Escape") return Character(kEsc);
  if (code == "Enter" || code == "NumpadEnter") return Character('\r');
  if (code == "Backspace") return Character('\b');
  if (code == "Tab") {
    if (mod & (kAlt | kAltGraph)) return ExtendedKey(scan::kAltTab);
    if (mod & kCtrl) return ExtendedKey(scan::kCtrlTab);
    if (mod & kShift) return ExtendedKey(scan::kShiftTab);
    return Character('\t');
  }
  if (const int n = FunctionKeyNumber(code)) {
    return ExtendedKey(scan::FunctionKey(n, FunctionKeyForm(mod)));
  }
  if (const auto c = CursorKey(code)) return ExtendedKey(*c);
  const Place* p = Find(code);
  if (p == nullptr) return std::nullopt;
  // The Windows keys and the menu key were not on the PC's keyboard; they give the
  // codes later keyboards sent, so that a child pressing them gets a key like any other.
  if (code == "MetaLeft" || code == "MetaRight" || code == "ContextMenu") return ExtendedKey(p->scan);
  // The keypad's digits and point with Num Lock off are its cursor keys, which share
  // the grey keys' codes; the centre key, with no arrow on it, is 76.
  if (p->block == Block::Keypad && !(mod & kNumLock)) return ExtendedKey(p->scan);
  // Ctrl and Alt with Space still give a space, as on the PC.
  if (code == "Space" && (mod & (kCtrl | kAlt))) return Character(' ');
  if (p->block != Block::Typing) return std::nullopt;
  // AltGr (often reported with Ctrl and Alt as well) types characters, as AltGr+Q
  // types @ on a German layout: those come as typed.
  if (mod & kAltGraph) return std::nullopt;
  if (mod & kAlt) return AltTypingKey(*p);
  if (mod & kCtrl) return CtrlTypingKey(press, *p);
  return std::nullopt;
}

std::string TypedKeyText(const Press& press, std::string_view typed) {
  const auto c = LastCharacter(typed);
  if (c && *c >= 32 && *c <= 126) return Character(static_cast<char>(*c));
  return ExtendedKey(ScanCodeAt(press.place));
}

std::vector<std::string> TextWithoutKeyTexts(std::string_view utf8) {
  std::vector<std::string> keys;
  for (const char ch : utf8) {
    const auto b = static_cast<unsigned char>(ch);
    if ((b & 0xC0) == 0x80) continue;  // inside a character beyond ASCII
    if (b >= 32 && b <= 126) {
      keys.push_back(Character(ch));
    } else {
      keys.push_back(ExtendedKey(kNoPcCode));
    }
  }
  return keys;
}

}  // namespace vurn::keys
