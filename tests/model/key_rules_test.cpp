// The key rules every host shares: what a press gives by its place, its modifiers and
// what it typed, on any layout. The PC's codes are written out here as numbers.
#include "platform/model/key_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vurn::keys {
namespace {

std::string Ext(int code) { return std::string(1, '\0') + static_cast<char>(code); }
std::string Ch(int code) { return std::string(1, static_cast<char>(code)); }

std::string KeyOf(std::string_view place, unsigned mods, std::string_view typed,
                  char layoutLetter = '\0') {
  const Press press{place, mods, layoutLetter};
  if (auto own = OwnKeyText(press)) return *own;
  return TypedKeyText(press, typed);
}

TEST(KeyRules, EveryPressGivesOneKeyTextOnAnyLayout) {
  const struct Case {
    const char* what;
    const char* place;
    unsigned mods;
    const char* typed;
    std::string text;
  } cases[] = {
      // ASCII as typed, wherever the layout puts it.
      {"a", "KeyA", 0, "a", "a"},
      {"A with Shift", "KeyA", kShift, "A", "A"},
      {"a on AZERTY, where Q sits", "KeyQ", 0, "a", "a"},
      {"y on a German layout, where Z sits", "KeyZ", 0, "y", "y"},
      {"+ on a German layout", "BracketRight", 0, "+", "+"},
      {"keypad +", "NumpadAdd", kNumLock, "+", "+"},
      {"keypad - with Num Lock off", "NumpadSubtract", 0, "-", "-"},
      {"keypad 7 with Num Lock on", "Numpad7", kNumLock, "7", "7"},
      {"keypad point on a German layout", "NumpadDecimal", kNumLock, ",", ","},
      {"Space", "Space", 0, " ", " "},
      {"AltGr+Q: @ on a German layout", "KeyQ", kAltGraph, "@", "@"},
      {"AltGr reported with Ctrl and Alt", "KeyQ", kAltGraph | kCtrl | kAlt, "@", "@"},
      {"dead ^, then Space: the accent", "Space", 0, "^", "^"},
      {"Super+a: the letter", "KeyA", kMeta, "a", "a"},
      // Beyond ASCII, and keys that typed nothing: NUL and the place's scan code.
      {"u umlaut, where [ sits", "BracketLeft", 0, "\xc3\xbc", Ext(26)},
      {"capital U umlaut", "BracketLeft", kShift, "\xc3\x9c", Ext(26)},
      {"o umlaut, where ; sits", "Semicolon", 0, "\xc3\xb6", Ext(39)},
      {"a umlaut, where ' sits", "Quote", 0, "\xc3\xa4", Ext(40)},
      {"sharp s, where - sits", "Minus", 0, "\xc3\x9f", Ext(12)},
      {"AltGr+e: euro", "KeyE", kAltGraph, "\xe2\x82\xac", Ext(18)},
      {"Cyrillic ef, where A sits", "KeyA", 0, "\xd1\x84", Ext(30)},
      {"Cyrillic short i, where Q sits", "KeyQ", 0, "\xd0\xb9", Ext(16)},
      {"e acute on the French number row", "Digit2", 0, "\xc3\xa9", Ext(3)},
      {"superscript two, French", "Backquote", 0, "\xc2\xb2", Ext(41)},
      {"the key beside left Shift", "IntlBackslash", 0, "\xc2\xb5", Ext(86)},
      {"a dead key alone", "Backquote", 0, "", Ext(41)},
      {"dead key, then a: a circumflex", "KeyA", 0, "\xc3\xa2", Ext(30)},
      {"the compose key, on right Alt", "AltRight", 0, "", Ext(56)},
      {"in an input method's composition", "KeyN", 0, "", Ext(49)},
      {"an accent that did not combine, then q: q", "KeyQ", 0, "^q", "q"},
      {"a letter, then an accent", "KeyE", 0, "e\xcc\x81", Ext(18)},
      {"broken UTF-8", "KeyA", 0, "\xc3", Ext(30)},
      {"a key the PC did not have", "AudioVolumeUp", 0, "", Ext(254)},
      {"an unknown key typing ASCII", "", 0, "x", "x"},
      {"an unknown key typing beyond ASCII", "", 0, "\xc3\xa9", Ext(254)},
      // Keys that give their own text, whatever they typed.
      {"Esc", "Escape", 0, "", Ch(27)},
      {"Shift+Esc", "Escape", kShift, "", Ch(27)},
      {"Enter", "Enter", 0, "\r", "\r"},
      {"keypad Enter", "NumpadEnter", kNumLock, "", "\r"},
      {"Backspace", "Backspace", 0, "", "\b"},
      {"Tab", "Tab", 0, "\t", "\t"},
      {"Shift+Tab", "Tab", kShift, "", Ext(15)},
      {"Ctrl+Tab", "Tab", kCtrl, "", Ext(148)},
      {"Alt+Tab", "Tab", kAlt, "", Ext(165)},
      {"left Windows", "MetaLeft", kMeta, "", Ext(91)},
      {"right Windows", "MetaRight", kMeta, "", Ext(92)},
      {"menu", "ContextMenu", 0, "", Ext(93)},
      {"Shift+Up", "ArrowUp", kShift, "", Ext(72)},
      {"Del", "Delete", 0, "", Ext(83)},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyOf(c.place, c.mods, c.typed), c.text) << c.what;
}

// Alt and Ctrl with the main block's keys, as the BIOS gave them; where it gave
// nothing, the key's own code, so that the press still answers.
TEST(KeyRules, AltAndCtrlWithTheMainBlock) {
  const struct Case {
    const char* what;
    const char* place;
    unsigned mods;
    char layoutLetter;
    std::string text;
  } cases[] = {
      {"Alt+Q", "KeyQ", kAlt, 'q', Ext(16)},
      {"Alt+A on AZERTY: by place", "KeyQ", kAlt, 'a', Ext(16)},
      {"Alt+M", "KeyM", kAlt, 'm', Ext(50)},
      {"Alt+Cyrillic ef: by place", "KeyA", kAlt, '\0', Ext(30)},
      {"Ctrl+Alt+A: Alt wins", "KeyA", kAlt | kCtrl, 'a', Ext(30)},
      {"Alt+1", "Digit1", kAlt, '\0', Ext(120)},
      {"Alt+9", "Digit9", kAlt, '\0', Ext(128)},
      {"Alt+0", "Digit0", kAlt, '\0', Ext(129)},
      {"Alt+-", "Minus", kAlt, '\0', Ext(130)},
      {"Alt+=", "Equal", kAlt, '\0', Ext(131)},
      {"Alt+[", "BracketLeft", kAlt, '\0', Ext(26)},
      {"Alt+/", "Slash", kAlt, '\0', Ext(53)},
      {"Alt+Space: a space", "Space", kAlt, '\0', " "},
      {"Ctrl+A", "KeyA", kCtrl, 'a', Ch(1)},
      {"Ctrl+Shift+C", "KeyC", kCtrl | kShift, 'c', Ch(3)},
      {"Ctrl+Z", "KeyZ", kCtrl, 'z', Ch(26)},
      {"Ctrl+A on AZERTY: the layout's letter", "KeyQ", kCtrl, 'a', Ch(1)},
      {"Ctrl+Cyrillic ef: the letter of the place", "KeyA", kCtrl, '\0', Ch(1)},
      {"Ctrl+a letter on a punctuation place", "Semicolon", kCtrl, 'm', Ch(13)},
      {"Ctrl+2", "Digit2", kCtrl, '\0', Ext(3)},
      {"Ctrl+6", "Digit6", kCtrl, '\0', Ch(30)},
      {"Ctrl+-", "Minus", kCtrl, '\0', Ch(31)},
      {"Ctrl+1: its own code", "Digit1", kCtrl, '\0', Ext(2)},
      {"Ctrl+0", "Digit0", kCtrl, '\0', Ext(11)},
      {"Ctrl+[ is no Esc", "BracketLeft", kCtrl, '\0', Ext(26)},
      {"Ctrl+Space: a space", "Space", kCtrl, '\0', " "},
      {"Ctrl+Enter", "Enter", kCtrl, '\0', "\r"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyOf(c.place, c.mods, "", c.layoutLetter), c.text) << c.what;
  }
  // AltGr types characters: none of those rules.
  EXPECT_EQ(OwnKeyText({"KeyQ", kAltGraph, 'q'}), std::nullopt);
  EXPECT_EQ(OwnKeyText({"Digit2", kAltGraph | kCtrl | kAlt, '\0'}), std::nullopt);
}

// The keypad key by key: with Num Lock off the grey keys' codes, with it on what the
// digits type; the keypad's symbols are typed either way.
TEST(KeyRules, TheKeypadKeyByKey) {
  const struct Case {
    const char* place;
    int numLockOff;  // its scan code
    const char* typed;
  } cases[] = {
      {"Numpad7", 71, "7"}, {"Numpad8", 72, "8"}, {"Numpad9", 73, "9"},
      {"Numpad4", 75, "4"}, {"Numpad5", 76, "5"}, {"Numpad6", 77, "6"},
      {"Numpad1", 79, "1"}, {"Numpad2", 80, "2"}, {"Numpad3", 81, "3"},
      {"Numpad0", 82, "0"}, {"NumpadDecimal", 83, "."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyOf(c.place, 0, c.typed), Ext(c.numLockOff)) << c.place;
    EXPECT_EQ(KeyOf(c.place, kShift, c.typed), Ext(c.numLockOff)) << c.place;
    EXPECT_EQ(KeyOf(c.place, kNumLock, c.typed), c.typed) << c.place;
  }
  for (const char* place : {"NumpadAdd", "NumpadSubtract", "NumpadMultiply", "NumpadDivide"}) {
    EXPECT_EQ(OwnKeyText({place, 0, '\0'}), std::nullopt) << place;
    EXPECT_EQ(OwnKeyText({place, kNumLock | kCtrl | kAlt, '\0'}), std::nullopt) << place;
  }
}

TEST(KeyRules, FunctionKeysByModifier) {
  const struct Case {
    const char* place;
    unsigned mods;
    int code;
  } cases[] = {
      {"F1", 0, 59},       {"F10", 0, 68},           {"F11", 0, 133},
      {"F12", 0, 134},     {"F1", kShift, 84},       {"F12", kShift, 136},
      {"F1", kCtrl, 94},   {"F11", kCtrl, 137},      {"F4", kAlt, 107},
      {"F4", kAltGraph, 107}, {"F2", kAlt | kCtrl, 105}, {"F12", kAlt, 140},
  };
  for (const Case& c : cases) EXPECT_EQ(OwnKeyText({c.place, c.mods, '\0'}), Ext(c.code)) << c.place;
}

TEST(KeyRules, ScanCodesOfPlaces) {
  const struct Case {
    const char* place;
    int code;
  } cases[] = {
      {"Escape", 1},       {"Digit1", 2},      {"Digit0", 11},       {"Equal", 13},
      {"Backspace", 14},   {"KeyQ", 16},       {"KeyP", 25},         {"BracketRight", 27},
      {"Enter", 28},       {"NumpadEnter", 28}, {"KeyA", 30},        {"KeyL", 38},
      {"Backquote", 41},   {"Backslash", 43},  {"KeyZ", 44},         {"KeyM", 50},
      {"Slash", 53},       {"Space", 57},      {"F1", 59},           {"F12", 134},
      {"Home", 71},        {"Numpad7", 71},    {"IntlBackslash", 86}, {"AltRight", 56},
      {"F13", 254},        {"", 254},          {"keya", 254},
  };
  for (const Case& c : cases) EXPECT_EQ(ScanCodeAt(c.place), c.code) << c.place;
}

TEST(KeyRules, ModifierPlaces) {
  for (const char* place : {"ShiftLeft", "ShiftRight", "ControlLeft", "ControlRight", "AltLeft",
                            "AltRight", "CapsLock", "NumLock", "ScrollLock"}) {
    EXPECT_TRUE(IsModifierPlace(place)) << place;
    EXPECT_EQ(OwnKeyText({place, kShift | kCtrl | kAlt, '\0'}), std::nullopt) << place;
  }
  for (const char* place : {"MetaLeft", "ContextMenu", "KeyA", "Space", "Escape", ""}) {
    EXPECT_FALSE(IsModifierPlace(place)) << place;
  }
}

TEST(KeyRules, TextWithoutAKeyGivesOneKeyACharacter) {
  const struct Case {
    const char* text;
    std::vector<std::string> keys;
  } cases[] = {
      {"q", {"q"}},
      {"ab", {"a", "b"}},
      {"\xc3\xa9", {Ext(254)}},
      {"a\xc3\xa9z", {"a", Ext(254), "z"}},
      {"\xe4\xbd\xa0\xe5\xa5\xbd", {Ext(254), Ext(254)}},  // two characters of Chinese
      {"\xf0\x9f\x98\x80", {Ext(254)}},                    // beyond 16 bits
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TextWithoutKeyTexts(c.text), c.keys) << c.text;
}

}  // namespace
}  // namespace vurn::keys
