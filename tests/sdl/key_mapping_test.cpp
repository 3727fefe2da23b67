// SDL's keyboard events as key texts: what each KEYDOWN gives itself, what a TEXTINPUT
// gives, and how the two pair up so that one press gives one key text.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/model/key_text.h"
#include "platform/sdl/key_mapping.h"

namespace vurn::sdl {
namespace {

// Turns a bare code into a key text through ExtendedKey, so the tables below can list codes alone.
// The cast narrows an int to one byte and would wrap a code above 255; the largest code the tables
// use is 165, for Alt+Tab.
std::string Ext(int code) { return ExtendedKey(static_cast<std::uint8_t>(code)); }
// Makes a one-character string from a control code: Ctl(1) is what Ctrl+A gives, Ctl(27) what Esc
// gives. The count comes first in this constructor; with the arguments swapped, Ctl(27) would be
// 27 characters of code 1.
std::string Ctl(int code) { return std::string(1, static_cast<char>(code)); }

TEST(KeyDownText, GivesTheKeysThatTypeNoCharacter) {
  const struct Case {
    const char* what;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    Uint16 mod;
    std::optional<std::string> text;
  } cases[] = {
      {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, Ctl(27)},
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, "\r"},
      {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_NUM, "\r"},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, "\b"},
      {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, "\t"},
      {"Shift+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, Ext(15)},
      {"Ctrl+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LCTRL, Ext(148)},
      {"Alt+Tab", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LALT, Ext(165)},
      {"Ctrl+A", SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL, Ctl(1)},
      {"Ctrl+Z", SDLK_z, SDL_SCANCODE_Z, KMOD_RCTRL, Ctl(26)},
      {"Ctrl+Shift+C", SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL | KMOD_LSHIFT, Ctl(3)},
      // Ctrl follows the layout's letter: on AZERTY the key where Q sits types A.
      {"Ctrl+A on AZERTY", SDLK_a, SDL_SCANCODE_Q, KMOD_LCTRL, Ctl(1)},
      {"Alt+Q", SDLK_q, SDL_SCANCODE_Q, KMOD_LALT, Ext(16)},
      {"Alt+P", SDLK_p, SDL_SCANCODE_P, KMOD_LALT, Ext(25)},
      {"Alt+A", SDLK_a, SDL_SCANCODE_A, KMOD_LALT, Ext(30)},
      {"Alt+L", SDLK_l, SDL_SCANCODE_L, KMOD_LALT, Ext(38)},
      {"Alt+Z", SDLK_z, SDL_SCANCODE_Z, KMOD_LALT, Ext(44)},
      {"Alt+M", SDLK_m, SDL_SCANCODE_M, KMOD_LALT, Ext(50)},
      // Alt goes by the key's place, as the PC's scan codes did.
      {"Alt+A on AZERTY", SDLK_a, SDL_SCANCODE_Q, KMOD_LALT, Ext(16)},
      {"Ctrl+Alt+A: Alt wins", SDLK_a, SDL_SCANCODE_A, KMOD_LALT | KMOD_LCTRL, Ext(30)},
      {"AltGr+Q types what the layout says", SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, std::nullopt},
      {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, Ext(59)},
      {"F10", SDLK_F10, SDL_SCANCODE_F10, 0, Ext(68)},
      {"F11", SDLK_F11, SDL_SCANCODE_F11, 0, Ext(133)},
      {"F12", SDLK_F12, SDL_SCANCODE_F12, 0, Ext(134)},
      {"Shift+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LSHIFT, Ext(84)},
      {"Shift+F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_RSHIFT, Ext(93)},
      {"Shift+F12", SDLK_F12, SDL_SCANCODE_F12, KMOD_LSHIFT, Ext(136)},
      {"Ctrl+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_LCTRL, Ext(94)},
      {"Ctrl+F11", SDLK_F11, SDL_SCANCODE_F11, KMOD_LCTRL, Ext(137)},
      {"Alt+F4", SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT, Ext(107)},
      {"right Alt+F4", SDLK_F4, SDL_SCANCODE_F4, KMOD_RALT, Ext(107)},
      {"Alt+F12", SDLK_F12, SDL_SCANCODE_F12, KMOD_LALT, Ext(140)},
      {"Ctrl+Alt+F2: Alt wins", SDLK_F2, SDL_SCANCODE_F2, KMOD_LALT | KMOD_LCTRL, Ext(105)},
      {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, Ext(71)},
      {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, Ext(72)},
      {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, Ext(73)},
      {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, Ext(75)},
      {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, Ext(77)},
      {"End", SDLK_END, SDL_SCANCODE_END, 0, Ext(79)},
      {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NUM, Ext(80)},
      {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, Ext(81)},
      {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, Ext(82)},
      {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, Ext(83)},
      {"Shift+Up", SDLK_UP, SDL_SCANCODE_UP, KMOD_LSHIFT, Ext(72)},
      {"keypad 7, Num Lock off", SDLK_KP_7, SDL_SCANCODE_KP_7, 0, Ext(71)},
      {"keypad 8, Num Lock off", SDLK_KP_8, SDL_SCANCODE_KP_8, 0, Ext(72)},
      {"keypad 5, Num Lock off", SDLK_KP_5, SDL_SCANCODE_KP_5, 0, Ext(76)},
      {"keypad 3, Num Lock off", SDLK_KP_3, SDL_SCANCODE_KP_3, 0, Ext(81)},
      {"keypad 0, Num Lock off", SDLK_KP_0, SDL_SCANCODE_KP_0, 0, Ext(82)},
      {"keypad point, Num Lock off", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, Ext(83)},
      {"keypad 7, Num Lock on: its text", SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM, std::nullopt},
      {"keypad +: its text", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0, std::nullopt},
      {"keypad -: its text", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, KMOD_NUM, std::nullopt},
      {"left Super", SDLK_LGUI, SDL_SCANCODE_LGUI, 0, Ext(91)},
      {"right Super", SDLK_RGUI, SDL_SCANCODE_RGUI, 0, Ext(92)},
      {"Menu", SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 0, Ext(93)},
      {"a: its text", SDLK_a, SDL_SCANCODE_A, 0, std::nullopt},
      {"Shift+a: its text", SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, std::nullopt},
      {"Super+a: its text", SDLK_a, SDL_SCANCODE_A, KMOD_LGUI, std::nullopt},
      {"Space: its text", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, std::nullopt},
      {"Alt+1 as the BIOS gave it", SDLK_1, SDL_SCANCODE_1, KMOD_LALT, Ext(120)},
      {"Alt+= at its place", SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_LALT, Ext(131)},
      {"Ctrl+1: its own code", SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL, Ext(2)},
      {"Ctrl+2 as the BIOS gave it", SDLK_2, SDL_SCANCODE_2, KMOD_RCTRL, Ext(3)},
      {"Ctrl+Cyrillic ef: the letter of its place", 0x444, SDL_SCANCODE_A, KMOD_LCTRL, Ctl(1)},
      {"AltGr+2 types what the layout says", SDLK_2, SDL_SCANCODE_2, KMOD_RALT, std::nullopt},
      {"Windows' AltGr, Ctrl with right Alt", SDLK_e, SDL_SCANCODE_E, KMOD_LCTRL | KMOD_RALT,
       std::nullopt},
      {"keypad 9, Num Lock off", SDLK_KP_9, SDL_SCANCODE_KP_9, 0, Ext(73)},
      {"keypad 4, Num Lock off", SDLK_KP_4, SDL_SCANCODE_KP_4, 0, Ext(75)},
      {"keypad 6, Num Lock off", SDLK_KP_6, SDL_SCANCODE_KP_6, 0, Ext(77)},
      {"keypad 1, Num Lock off", SDLK_KP_1, SDL_SCANCODE_KP_1, 0, Ext(79)},
      {"keypad 2, Num Lock off", SDLK_KP_2, SDL_SCANCODE_KP_2, 0, Ext(80)},
      {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, std::nullopt},
      {"Ctrl alone", SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, std::nullopt},
      {"Alt alone", SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, std::nullopt},
      {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyDownText(c.sym, c.scancode, c.mod), c.text) << c.what;
}

// Events as SDL sends them.
SDL_Event Down(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod, Uint32 ms, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  // The time matters to the pairing of keys and texts. Within one batch a text stamped 101 still
  // belongs to a key stamped 100, while a text stamped 140 is expected to count as a press of its
  // own.
  e.key.timestamp = ms;
  e.key.state = SDL_PRESSED;
  // Nonzero marks the repeats SDL sends while a key is held. A repeat gives another key text but
  // does not count as the key going down again.
  e.key.repeat = repeat;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  e.key.keysym.mod = mod;
  return e;
}
SDL_Event Up(SDL_Keycode sym, SDL_Scancode scancode, Uint32 ms) {
  // Borrows the keyboard fields from Down, with no modifiers and no repeat, then overrides both
  // the type and the state. Changing only one of them would leave an event that contradicts
  // itself.
  SDL_Event e = Down(sym, scancode, 0, ms);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  return e;
}
SDL_Event Text(const char* text, Uint32 ms) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.timestamp = ms;
  // The event holds its text in a fixed array, so the characters are copied in, cut to fit if need
  // be and always terminated. The size has to be that of the array member; sizeof text would be
  // the size of a pointer.
  SDL_strlcpy(e.text.text, text, sizeof e.text.text);
  return e;
}
SDL_Event Focus(Uint32 ms) {
  SDL_Event e{};
  // An event that is neither a key nor a text. Placed between a key and its text, it shows that
  // the reader must not forget the waiting key just because something unrelated arrives.
  e.type = SDL_WINDOWEVENT;
  e.window.timestamp = ms;
  e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  return e;
}

// Marks where SDL had no more events waiting, at `ms` on SDL's clock; with no time, long
// after every wait for a text is over.
SDL_Event EndOfBatch(Uint32 ms = 0) {
  SDL_Event e{};
  e.type = SDL_LASTEVENT;
  e.common.timestamp = ms;
  return e;
}

struct Read {
  std::vector<std::string> keys;
  int wentDown = 0;  // results that told of a key going down (keys in one result tell once)
};

// Feeds the events as the host does, the last batch ending after the last event.
Read ReadAll(const std::vector<SDL_Event>& events) {
  KeyboardReader reader;
  Read read;
  auto take = [&](const KeyboardReader::Result& r) {
    read.keys.insert(read.keys.end(), r.keys.begin(), r.keys.end());
    read.wentDown += r.wentDown;
  };
  Uint32 last = 0;
  for (const SDL_Event& e : events) {
    if (e.type != SDL_LASTEVENT) {
      last = e.common.timestamp;
      take(reader.OnEvent(e));
    } else {
      take(reader.EndOfBatch(e.common.timestamp != 0 ? e.common.timestamp : last + 1000));
    }
  }
  take(reader.EndOfBatch(last + 1000));
  return read;
}

TEST(KeysymText, TypesWhatTheKeyShowsWithShiftAndCapsLock) {
  const struct Case {
    const char* what;
    SDL_Keycode sym;
    SDL_Scancode scancode;
    Uint16 mod;
    std::optional<std::string> text;
  } cases[] = {
      {"a", SDLK_a, SDL_SCANCODE_A, 0, "a"},
      {"Shift+a", SDLK_a, SDL_SCANCODE_A, KMOD_RSHIFT, "A"},
      {"Caps Lock, a", SDLK_a, SDL_SCANCODE_A, KMOD_CAPS, "A"},
      {"Caps Lock, Shift+a", SDLK_a, SDL_SCANCODE_A, KMOD_CAPS | KMOD_LSHIFT, "a"},
      {"Num Lock changes no letter", SDLK_z, SDL_SCANCODE_Z, KMOD_NUM, "z"},
      // The layout's letter, not the key's place: on AZERTY the key where Q sits is A.
      {"a on AZERTY", SDLK_a, SDL_SCANCODE_Q, 0, "a"},
      {"Caps Lock leaves digits", SDLK_7, SDL_SCANCODE_7, KMOD_CAPS, "7"},
      {"Shift+7", SDLK_7, SDL_SCANCODE_7, KMOD_LSHIFT, "&"},
      {"=", SDLK_EQUALS, SDL_SCANCODE_EQUALS, 0, "="},
      {"Shift+= is +", SDLK_EQUALS, SDL_SCANCODE_EQUALS, KMOD_LSHIFT, "+"},
      {"-", SDLK_MINUS, SDL_SCANCODE_MINUS, 0, "-"},
      {"Shift+/", SDLK_SLASH, SDL_SCANCODE_SLASH, KMOD_LSHIFT, "?"},
      {"Shift+;", SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, KMOD_LSHIFT, ":"},
      {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, 0, " "},
      {"a layout's own + key", SDLK_PLUS, SDL_SCANCODE_RIGHTBRACKET, 0, "+"},
      {"keypad +", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0, "+"},
      {"keypad -", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, KMOD_NUM, "-"},
      {"keypad *", SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 0, "*"},
      {"keypad /", SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0, "/"},
      {"keypad 1, Num Lock on", SDLK_KP_1, SDL_SCANCODE_KP_1, KMOD_NUM, "1"},
      {"keypad 9, Num Lock on", SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_NUM, "9"},
      {"keypad 0, Num Lock on", SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NUM, "0"},
      {"keypad point, Num Lock on", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, "."},
      {"keypad 7, Num Lock off: Home", SDLK_KP_7, SDL_SCANCODE_KP_7, 0, Ext(71)},
      {"Ctrl+1: its own code", SDLK_1, SDL_SCANCODE_1, KMOD_LCTRL, Ext(2)},
      {"Alt+1", SDLK_1, SDL_SCANCODE_1, KMOD_LALT, Ext(120)},
      {"a letter beyond ASCII: its place", 0xE9, SDL_SCANCODE_SEMICOLON, 0, Ext(39)},
      {"Cyrillic ef: its place", 0x444, SDL_SCANCODE_A, KMOD_LSHIFT, Ext(30)},
      {"a dead key: its place", 0x40000000, SDL_SCANCODE_GRAVE, 0, Ext(41)},
      {"a dead key whose keysym is its accent (Windows)", '^', SDL_SCANCODE_GRAVE, 0, Ext(41)},
      {"Shift+' with no text: the quote may be a dead key", '\'', SDL_SCANCODE_APOSTROPHE, KMOD_LSHIFT, Ext(40)},
      {"a dead key SDL has no keysym for", SDLK_UNKNOWN, SDL_SCANCODE_LEFTBRACKET, 0, Ext(26)},
      {"the compose key on right Alt", 0x40000000, SDL_SCANCODE_RALT, 0, Ext(56)},
      {"a key SDL has no place for", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0, Ext(254)},
      {"a media key", SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, 0, Ext(254)},
      {"Shift alone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, std::nullopt},
      {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, KMOD_CAPS, std::nullopt},
      {"AltGr alone", SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT, std::nullopt},
      {"Caps Lock made a Ctrl", SDLK_LCTRL, SDL_SCANCODE_CAPSLOCK, KMOD_LCTRL, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(KeysymText(c.sym, c.scancode, c.mod), c.text) << c.what;
}

TEST(KeyboardReader, AKeyWithNoTextTakesItsCharacterOnce) {
  const struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<std::string> keys;
    int wentDown;
  } cases[] = {
      {"a, no text in its batch", {Down(SDLK_a, SDL_SCANCODE_A, 0, 100), EndOfBatch()}, {"a"}, 1},
      {"a with its text in the batch: once",
       {Down(SDLK_a, SDL_SCANCODE_A, 0, 100), Text("a", 100), EndOfBatch()},
       {"a"},
       1},
      {"the text stamped a millisecond later is still that key's",
       {Down(SDLK_a, SDL_SCANCODE_A, KMOD_LALT, 100), Text("a", 101), EndOfBatch()},
       {Ext(30)},
       1},
      {"Shift+a with no text: the capital",
       {Down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 90),
        Down(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, 100), EndOfBatch()},
       {"A"},
       2},
      {"two keys, no text: both, in order",
       {Down(SDLK_a, SDL_SCANCODE_A, 0, 100), Up(SDLK_a, SDL_SCANCODE_A, 100),
        Down(SDLK_b, SDL_SCANCODE_B, 0, 100), Up(SDLK_b, SDL_SCANCODE_B, 100), EndOfBatch()},
       {"a", "b"},
       2},
      {"an extended key between: order kept",
       {Down(SDLK_a, SDL_SCANCODE_A, 0, 100), Down(SDLK_UP, SDL_SCANCODE_UP, 0, 100), EndOfBatch()},
       {"a", Ext(72)},
       1},
      {"the text turning up in the next batch is not a second key",
       {Down(SDLK_a, SDL_SCANCODE_A, 0, 100), EndOfBatch(), Text("a", 130), EndOfBatch()},
       {"a"},
       1},
      {"nor after the key went up",
       {Down(SDLK_a, SDL_SCANCODE_A, 0, 100), EndOfBatch(), Up(SDLK_a, SDL_SCANCODE_A, 150),
        Text("a", 160)},
       {"a"},
       1},
      {"a text after the next key went down is that key's",
       {Down(SDLK_a, SDL_SCANCODE_A, 0, 100), EndOfBatch(), Down(SDLK_b, SDL_SCANCODE_B, 0, 200),
        Text("b", 200)},
       {"a", "b"},
       2},
      // The key told of going down with its character, which the text hands over.
      {"a key's text, then an unrelated text later in the batch",
       {Down(SDLK_a, SDL_SCANCODE_A, 0, 100), Text("x", 140)},
       {"a", "x"},
       1},
      {"keypad + with no text",
       {Down(SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_NUM, 100), EndOfBatch()},
       {"+"},
       1},
      {"held with no text: each repeat a key",
       {Down(SDLK_a, SDL_SCANCODE_A, 0, 100), EndOfBatch(), Down(SDLK_a, SDL_SCANCODE_A, 0, 600, 1),
        EndOfBatch()},
       {"a", "a"},
       1},
      {"Esc at the end of a batch: once",
       {Down(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, 100), EndOfBatch()},
       {Ctl(27)},
       1},
      {"Shift alone at the end of a batch: nothing",
       {Down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 100), EndOfBatch()},
       {},
       1},
      {"AltGr+q with its text: what the layout types",
       {Down(SDLK_q, SDL_SCANCODE_Q, KMOD_RALT, 100), Text("@", 100), EndOfBatch()},
       {"@"},
       1},
  };
  for (const Case& c : cases) {
    const Read r = ReadAll(c.events);
    EXPECT_EQ(r.keys, c.keys) << c.what;
    EXPECT_EQ(r.wentDown, c.wentDown) << c.what;
  }
}

TEST(KeyboardReader, OnePressGivesOneKeyText) {
  const struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<std::string> keys;
    int wentDown;
  } cases[] = {
      {"a: from its text",
       {Down(SDLK_a, SDL_SCANCODE_A, 0, 100), Text("a", 100), Up(SDLK_a, SDL_SCANCODE_A, 180)},
       {"a"},
       1},
      {"Shift+a: the layout's capital",
       {Down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 90),
        Down(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, 100), Text("A", 100)},
       {"A"},
       2},
      {"Alt+a: its own text, the letter's text dropped",
       {Down(SDLK_a, SDL_SCANCODE_A, KMOD_LALT, 100), Text("a", 100)},
       {Ext(30)},
       1},
      {"Super+a: the letter's text",
       {Down(SDLK_a, SDL_SCANCODE_A, KMOD_LGUI, 100), Text("a", 100)},
       {"a"},
       1},
      {"Ctrl+c: no text comes", {Down(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL, 100)}, {Ctl(3)}, 1},
      {"Esc, then b: each its own",
       {Down(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, 100), Up(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 150),
        Down(SDLK_b, SDL_SCANCODE_B, 0, 200), Text("b", 200)},
       {Ctl(27), "b"},
       2},
      {"Esc, then a text with no key on the keymap",
       {Down(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, 100), Text("x", 140)},
       {Ctl(27), "x"},
       2},
      {"a text with no key on the keymap is a key going down", {Text("q", 100)}, {"q"}, 1},
      {"keypad + types +",
       {Down(SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, KMOD_NUM, 100), Text("+", 100)},
       {"+"},
       1},
      {"keypad 7 with Num Lock on types 7",
       {Down(SDLK_KP_7, SDL_SCANCODE_KP_7, KMOD_NUM, 100), Text("7", 100)},
       {"7"},
       1},
      {"keypad 7 with Num Lock off is Home",
       {Down(SDLK_KP_7, SDL_SCANCODE_KP_7, 0, 100)},
       {Ext(71)},
       1},
      {"a held: repeats give more, only the first went down",
       {Down(SDLK_a, SDL_SCANCODE_A, 0, 100), Text("a", 100),
        Down(SDLK_a, SDL_SCANCODE_A, 0, 600, 1), Text("a", 600),
        Down(SDLK_a, SDL_SCANCODE_A, 0, 633, 1), Text("a", 633)},
       {"a", "a", "a"},
       1},
      {"Up held",
       {Down(SDLK_UP, SDL_SCANCODE_UP, 0, 100), Down(SDLK_UP, SDL_SCANCODE_UP, 0, 600, 1)},
       {Ext(72), Ext(72)},
       1},
      {"Shift alone: down, no key text",
       {Down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 100)},
       {},
       1},
      {"a window event between a key and its text changes nothing",
       {Down(SDLK_a, SDL_SCANCODE_A, KMOD_LALT, 100), Focus(100), Text("a", 100)},
       {Ext(30)},
       1},
      {"u umlaut: NUL and its place",
       {Down(0xFC, SDL_SCANCODE_LEFTBRACKET, 0, 100), Text("\xc3\xbc", 100)},
       {Ext(26)},
       1},
      {"AltGr+e, euro",
       {Down(SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT, 90), Down(SDLK_e, SDL_SCANCODE_E, KMOD_RALT, 100),
        Text("\xe2\x82\xac", 100)},
       {Ext(18)},
       2},
      {"a dead key, then e: two keys",
       {Down(0x40000000, SDL_SCANCODE_EQUALS, 0, 100), Up(0x40000000, SDL_SCANCODE_EQUALS, 150),
        Down(SDLK_e, SDL_SCANCODE_E, 0, 200), Text("\xc3\xa9", 200)},
       {Ext(13), Ext(18)},
       2},
      {"a dead key, then Space: the accent",
       {Down(0x40000000, SDL_SCANCODE_GRAVE, 0, 100), EndOfBatch(), Down(SDLK_SPACE, SDL_SCANCODE_SPACE, 0, 200),
        Text("^", 200)},
       {Ext(41), "^"},
       2},
      {"a dead key twice: the second types the accent",
       {Down(0x40000000, SDL_SCANCODE_GRAVE, 0, 100), Down(0x40000000, SDL_SCANCODE_GRAVE, 0, 200),
        Text("^", 200)},
       {Ext(41), "^"},
       2},
      {"compose, a, e: three keys, the sequence's a from its keysym",
       {Down(0x40000000, SDL_SCANCODE_RALT, 0, 100), EndOfBatch(), Down(SDLK_a, SDL_SCANCODE_A, 0, 200),
        EndOfBatch(), Down(SDLK_e, SDL_SCANCODE_E, 0, 300), Text("\xc3\xa6", 300)},
       {Ext(56), "a", Ext(18)},
       3},
      {"an accent that did not combine comes with the letter: the letter",
       {Down(SDLK_q, SDL_SCANCODE_Q, 0, 100), Text("^q", 100)},
       {"q"},
       1},
      {"an input method's text with no key: a key a character",
       {Text("\xe4\xbd\xa0\xe5\xa5\xbd", 100)},
       {Ext(254), Ext(254)},
       1},
      {"a key, then text of no key beyond ASCII",
       {Down(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, 100), Text("\xc3\xa9", 140)},
       {Ctl(27), Ext(254)},
       2},
  };
  for (const Case& c : cases) {
    const Read r = ReadAll(c.events);
    EXPECT_EQ(r.keys, c.keys) << c.what;
    EXPECT_EQ(r.wentDown, c.wentDown) << c.what;
  }
}

// On a busy machine an input method's text (the letter after a dead key or a compose
// sequence, which X types as an event of its own) comes stamped some milliseconds after
// its KEYDOWN, or in a later batch; it is still that key's text and no key of its own.
TEST(KeyboardReader, ALateTextIsItsKeysAndNoKeyOfItsOwn) {
  constexpr SDL_Keycode kDead = 0x40000000;  // X11's dead keys have no keysym
  const char* const aCircumflex = "\xc3\xa2";
  const struct Case {
    const char* what;
    std::vector<SDL_Event> events;
    std::vector<std::string> keys;
    int wentDown;
  } cases[] = {
      {"dead ^, a whose text is stamped 5 ms after it, in its batch",
       {Down(kDead, SDL_SCANCODE_GRAVE, 0, 100), EndOfBatch(101), Down(SDLK_a, SDL_SCANCODE_A, 0, 200),
        Text(aCircumflex, 205), EndOfBatch(206)},
       {Ext(41), Ext(30)},
       2},
      {"dead ^, a whose text comes in the next batch, after its release",
       {Down(kDead, SDL_SCANCODE_GRAVE, 0, 100), EndOfBatch(101), Down(SDLK_a, SDL_SCANCODE_A, 0, 200),
        EndOfBatch(201), Up(SDLK_a, SDL_SCANCODE_A, 202), EndOfBatch(203), Text(aCircumflex, 204),
        EndOfBatch(205)},
       {Ext(41), Ext(30)},
       2},
      {"the sequence the German layout test types, every text a batch late",
       {Down(kDead, SDL_SCANCODE_GRAVE, 0, 100), EndOfBatch(101), Down(SDLK_a, SDL_SCANCODE_A, 0, 200),
        EndOfBatch(201), Text(aCircumflex, 210), EndOfBatch(211), Down(kDead, SDL_SCANCODE_GRAVE, 0, 300),
        EndOfBatch(301), Down(SDLK_SPACE, SDL_SCANCODE_SPACE, 0, 400), EndOfBatch(401), Text("^", 412),
        EndOfBatch(413), Down(SDLK_TAB, SDL_SCANCODE_TAB, 0, 500), EndOfBatch(501)},
       {Ext(41), Ext(30), Ext(41), "^", Ctl(9)},
       5},
      {"still waiting just before the bound",
       {Down(SDLK_a, SDL_SCANCODE_A, 0, 200), EndOfBatch(200 + KeyboardReader::kTextWaitMs - 1),
        Text(aCircumflex, 200 + KeyboardReader::kTextWaitMs - 1)},
       {Ext(30)},
       1},
      {"at the bound the keysym's character, and the text after it is dropped",
       {Down(SDLK_a, SDL_SCANCODE_A, 0, 200), EndOfBatch(200 + KeyboardReader::kTextWaitMs),
        Text(aCircumflex, 200 + KeyboardReader::kTextWaitMs + 1), EndOfBatch()},
       {"a"},
       1},
      {"the next KEYDOWN ends the wait at once",
       {Down(SDLK_a, SDL_SCANCODE_A, 0, 200), EndOfBatch(201), Down(SDLK_b, SDL_SCANCODE_B, 0, 205),
        EndOfBatch(206), Text("b", 207)},
       {"a", "b"},
       2},
      {"a key that gave its own text: its late text dropped",
       {Down(SDLK_a, SDL_SCANCODE_A, KMOD_LALT, 200), EndOfBatch(201), Text("a", 206), EndOfBatch(207)},
       {Ext(30)},
       1},
      {"compose, a, e, each in its own batch, the text late",
       {Down(kDead, SDL_SCANCODE_RALT, 0, 100), EndOfBatch(101), Down(SDLK_a, SDL_SCANCODE_A, 0, 200),
        EndOfBatch(201), Down(SDLK_e, SDL_SCANCODE_E, 0, 300), EndOfBatch(301), Text("\xc3\xa6", 306)},
       {Ext(56), "a", Ext(18)},
       3},
      {"a text well after the bound is a key of its own",
       {Down(SDLK_a, SDL_SCANCODE_A, 0, 200), EndOfBatch(201), Text("x", 300)},
       {"a", "x"},
       1},
      {"Shift alone in its batch, then a text: the text has no key",
       {Down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 200), EndOfBatch(201), Text("\xc3\xa9", 203)},
       {Ext(254)},
       1},
  };
  for (const Case& c : cases) {
    const Read r = ReadAll(c.events);
    EXPECT_EQ(r.keys, c.keys) << c.what;
    EXPECT_EQ(r.wentDown, c.wentDown) << c.what;
  }
}

// A key waiting for its text is not handed over early, nor its going down told before
// its text: a timed wait it ends must find it in the queue. The host wakes at the bound.
TEST(KeyboardReader, AKeyWaitingForItsTextComesWithItsGoingDown) {
  KeyboardReader reader;
  KeyboardReader::Result r = reader.OnEvent(Down(SDLK_a, SDL_SCANCODE_A, 0, 200));
  EXPECT_TRUE(r.keys.empty());
  EXPECT_FALSE(r.wentDown);
  EXPECT_EQ(reader.WaitingUntil(), std::optional<Uint32>(200 + KeyboardReader::kTextWaitMs));
  r = reader.EndOfBatch(201);
  EXPECT_TRUE(r.keys.empty());
  EXPECT_FALSE(r.wentDown);
  r = reader.EndOfBatch(200 + KeyboardReader::kTextWaitMs);
  EXPECT_EQ(r.keys, std::vector<std::string>{"a"});
  EXPECT_TRUE(r.wentDown);
  EXPECT_EQ(reader.WaitingUntil(), std::nullopt);

  // A click does not wait: the key before it comes first.
  reader.OnEvent(Down(SDLK_b, SDL_SCANCODE_B, 0, 300));
  r = reader.StopWaiting();
  EXPECT_EQ(r.keys, std::vector<std::string>{"b"});
  EXPECT_TRUE(r.wentDown);

  // Keys that give their own text, and modifiers, keep nothing waiting.
  for (const SDL_Event& e : {Down(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, 400),
                             Down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 500)}) {
    r = reader.OnEvent(e);
    EXPECT_TRUE(r.wentDown);
    EXPECT_EQ(reader.WaitingUntil(), std::nullopt);
  }
}

// A click and a tap are presses; SDL's copies of them (the mouse events that mirror a
// touch, the touches that mirror the mouse), releases and moves are not.
TEST(IsPointerPress, MouseButtonsAndFingersButNotTheirMirrors) {
  const auto button = [](Uint32 type, Uint32 which, Uint8 b) {
    SDL_Event e{};
    e.type = type;
    // SDL sets this to SDL_TOUCH_MOUSEID on mouse events it makes from a touch. Without a check on
    // it, one tap would count twice, once as a finger and once as a button.
    e.button.which = which;
    e.button.button = b;
    return e;
  };
  const auto finger = [](Uint32 type, SDL_TouchID touch, SDL_FingerID id) {
    SDL_Event e{};
    e.type = type;
    // The reverse mark: SDL_MOUSE_TOUCHID here means the touch was made from a mouse click, which
    // is already reported as a button.
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    return e;
  };
  const struct Case {
    const char* what;
    SDL_Event event;
    bool press;
  } cases[] = {
      {"left button", button(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_LEFT), true},
      {"right button of a second mouse", button(SDL_MOUSEBUTTONDOWN, 1, SDL_BUTTON_RIGHT), true},
      {"middle button", button(SDL_MOUSEBUTTONDOWN, 0, SDL_BUTTON_MIDDLE), true},
      {"a button going up", button(SDL_MOUSEBUTTONUP, 0, SDL_BUTTON_LEFT), false},
      {"the mouse copy of a touch", button(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, SDL_BUTTON_LEFT),
       false},
      {"a finger", finger(SDL_FINGERDOWN, 3, 0), true},
      {"a second finger", finger(SDL_FINGERDOWN, 3, 1), true},
      {"a finger lifted", finger(SDL_FINGERUP, 3, 0), false},
      {"a finger moving", finger(SDL_FINGERMOTION, 3, 0), false},
      {"the touch copy of a click", finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0), false},
      {"a key", Down(SDLK_a, SDL_SCANCODE_A, 0, 100), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsPointerPress(c.event), c.press) << c.what;
}

// No key, with any modifiers, gives the text of a pointer press: it is never taken for
// a key, nor a key for it.
TEST(KeyDownText, NoKeyGivesThePointerPress) {
  // Each kind of modifier alone, and Ctrl, Alt and Shift together, as the choice of key text
  // branches on them. With two keycodes per scancode this makes 18 combinations for each key.
  const Uint16 mods[] = {0,         KMOD_LSHIFT, KMOD_LCTRL,
                         KMOD_LALT, KMOD_RALT,   KMOD_NUM,
                         KMOD_CAPS, KMOD_LGUI,   KMOD_LCTRL | KMOD_LALT | KMOD_LSHIFT};
  // SDL_NUM_SCANCODES is the size of the scancode range, not a scancode, so the loop stops before
  // it. Numbers with no key assigned are tried too.
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    const auto scancode = static_cast<SDL_Scancode>(s);
    // The first keycode is the one SDL derives from the scancode, which is the real one for keys
    // without a character, such as F1 or Up. It is no letter, so 'a' is tried at every position as
    // well, to reach the branches that go by the layout's letter.
    for (const SDL_Keycode sym : {SDL_SCANCODE_TO_KEYCODE(scancode), SDL_Keycode{'a'}}) {
      for (const Uint16 mod : mods) {
        // A key that gives no text passes, since an empty optional never equals a text. Both
        // functions are checked because either one can supply the text of a key.
        EXPECT_NE(KeyDownText(sym, scancode, mod), PointerPressKey()) << s << " " << mod;
        EXPECT_NE(KeysymText(sym, scancode, mod), PointerPressKey()) << s << " " << mod;
      }
    }
  }
}

}  // namespace
}  // namespace vurn::sdl
