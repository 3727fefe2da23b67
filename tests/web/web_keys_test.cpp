#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/model/key_text.h"

namespace vurn::web {
namespace {

using namespace vurn::keys;  // the modifier bits

struct Case {
  const char* code;
  const char* key;
  unsigned mods;
  std::optional<std::string> text;
};

std::string Ext(int scanCode) { return ExtendedKey(static_cast<std::uint8_t>(scanCode)); }
std::string Ch(char c) { return std::string(1, c); }

TEST(WebKeys, KeyDownGivesTheDesktopsKeyTexts) {
  const Case cases[] = {
      // Printable characters as typed: the layout, Shift and Caps Lock are in `key`.
      {"KeyA", "a", 0, "a"},
      {"KeyA", "A", kShift, "A"},
      {"KeyZ", "y", 0, "y"},  // a German layout: the key at Z types y
      {"Digit7", "7", 0, "7"},
      {"Equal", "+", kShift, "+"},
      {"NumpadAdd", "+", kNumLock, "+"},
      {"NumpadSubtract", "-", 0, "-"},
      {"Space", " ", 0, " "},
      {"KeyQ", "@", kAltGraph | kCtrl | kAlt, "@"},  // AltGr types a character
      // Control characters.
      {"Escape", "Escape", 0, Ch(27)},
      {"Enter", "Enter", 0, "\r"},
      {"NumpadEnter", "Enter", kNumLock, "\r"},
      {"Backspace", "Backspace", 0, "\b"},
      {"Tab", "Tab", 0, "\t"},
      {"Tab", "Tab", kShift, Ext(15)},
      {"Tab", "Tab", kCtrl, Ext(148)},
      {"Tab", "Tab", kAlt, Ext(165)},
      // Ctrl+letter by the layout's letter, with or without Shift.
      {"KeyC", "c", kCtrl, Ch(3)},
      {"KeyC", "C", kCtrl | kShift, Ch(3)},
      {"KeyW", "w", kCtrl, Ch(23)},
      {"KeyZ", "y", kCtrl, Ch(25)},
      // Alt+letter by the key's place: Q is 16, X is 45.
      {"KeyQ", "q", kAlt, Ext(16)},
      {"KeyX", "x", kAlt, Ext(45)},
      {"KeyX", "x", kAlt | kCtrl, Ext(45)},
      // Function keys and their Shift, Ctrl and Alt forms; F11 and F12 come after.
      {"F1", "F1", 0, Ext(59)},
      {"F10", "F10", 0, Ext(68)},
      {"F1", "F1", kShift, Ext(84)},
      {"F2", "F2", kCtrl, Ext(95)},
      {"F4", "F4", kAlt, Ext(107)},
      {"F11", "F11", 0, Ext(133)},
      {"F12", "F12", 0, Ext(134)},
      {"F11", "F11", kShift, Ext(135)},
      {"F12", "F12", kAlt, Ext(140)},
      // The cursor block, and the keypad with Num Lock off.
      {"Home", "Home", 0, Ext(71)},
      {"ArrowUp", "ArrowUp", 0, Ext(72)},
      {"PageDown", "PageDown", 0, Ext(81)},
      {"Delete", "Delete", 0, Ext(83)},
      {"Numpad7", "Home", 0, Ext(71)},
      {"Numpad5", "Clear", 0, Ext(76)},
      {"NumpadDecimal", "Delete", 0, Ext(83)},
      {"Numpad7", "7", kNumLock, "7"},
      // The keys the PC did not have.
      {"MetaLeft", "Meta", kMeta, Ext(91)},
      {"MetaRight", "Meta", kMeta, Ext(92)},
      {"ContextMenu", "ContextMenu", 0, Ext(93)},
      {"OSLeft", "OS", 0, Ext(91)},
      {"OSRight", "OS", 0, Ext(92)},
      // Keys that only act as modifiers give no key text (they still go down).
      {"ShiftLeft", "Shift", kShift, std::nullopt},
      {"ShiftRight", "Shift", kShift, std::nullopt},
      {"ControlLeft", "Control", kCtrl, std::nullopt},
      {"AltLeft", "Alt", kAlt, std::nullopt},
      {"AltRight", "AltGraph", kAltGraph, std::nullopt},
      {"CapsLock", "CapsLock", 0, std::nullopt},
      {"NumLock", "NumLock", kNumLock, std::nullopt},
      // Every other key gives one: beyond ASCII, NUL and the scan code of its place.
      {"AltRight", "Compose", 0, Ext(56)},  // the compose key where AltGr would be
      {"Backquote", "Dead", 0, Ext(41)},
      {"BracketLeft", "Dead", kShift, Ext(26)},
      {"Quote", "\xc3\xa4", 0, Ext(40)},   // a umlaut
      {"KeyQ", "\xd0\xb9", 0, Ext(16)},    // Cyrillic short i
      {"KeyE", "\xe2\x82\xac", kAltGraph | kCtrl | kAlt, Ext(18)},  // euro with AltGr
      {"KeyA", "Process", 0, Ext(30)},    // an input method composing
      {"KeyA", "\xc3\xa2", 0, Ext(30)},    // after a dead key: a circumflex
      {"Space", "^", 0, "^"},             // after a dead key: the accent itself
      {"KeyA", "Unidentified", 0, Ext(30)},
      {"F13", "F13", 0, Ext(254)},
      {"", "Unidentified", 0, Ext(254)},
      {"", "x", 0, "x"},  // a character typed by no key (an on-screen keyboard)
      // Ctrl and Alt with a digit, as the BIOS gave them.
      {"Digit1", "1", kAlt, Ext(120)},
      {"Digit1", "1", kCtrl, Ext(2)},
      {"Digit2", "2", kCtrl, Ext(3)},
      // Ctrl with a letter beyond ASCII: the letter of its place.
      {"KeyA", "\xd1\x84", kCtrl, Ch(1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyDownText(c.code, c.key, c.mods), c.text)
        << c.code << " " << c.key << " mods " << c.mods;
  }
}

// No key the page can hand in, with any modifiers, gives the text of a pointer press.
TEST(WebKeys, NoKeyGivesThePointerPress) {
  std::vector<std::string> codes = {
      "Escape",     "Enter",       "NumpadEnter",   "Backspace", "Tab",       "Home",
      "End",        "PageUp",      "PageDown",      "ArrowUp",   "ArrowDown", "ArrowLeft",
      "ArrowRight", "Insert",      "Delete",        "MetaLeft",  "MetaRight", "OSLeft",
      "OSRight",    "ContextMenu", "NumpadDecimal", "Space",     ""};
  for (int n = 0; n <= 24; ++n) codes.push_back("F" + std::to_string(n));
  for (char c = 'A'; c <= 'Z'; ++c) codes.push_back(std::string("Key") + c);
  for (char c = '0'; c <= '9'; ++c) codes.push_back(std::string("Numpad") + c);
  const std::string keys[] = {"a", "Z", "+", "\xff", "Unidentified", "Dead"};
  for (const std::string& code : codes) {
    for (const std::string& key : keys) {
      for (unsigned mods = 0; mods < 64; ++mods) {
        EXPECT_NE(KeyDownText(code, key, mods), PointerPressKey()) << code << " " << mods;
      }
    }
  }
}

}  // namespace
}  // namespace vurn::web
