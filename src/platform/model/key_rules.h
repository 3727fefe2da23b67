// What one press of a key gives the show, by one set of rules for every host: the
// desktop (SDL) and the browser only name the key's place and modifiers, and say what
// the press typed.
//
// A key's place is named as the browser's KeyboardEvent.code names it ("KeyQ",
// "Digit1", "BracketLeft", "Numpad7"): what sits there differs by layout, the place
// does not, and the PC's scan codes went by place too.
//
// Every press of a key that is not a bare modifier gives exactly one key text:
// - Esc, Enter, Backspace, Tab, the function keys, the cursor block, the keypad with Num
//   Lock off, the Windows and menu keys, Alt and Ctrl with a key of the main block: their
//   PC codes, whatever the layout types (OwnKeyText);
// - every other key: what it typed, when that is one printable ASCII character (the
//   layout, Shift, Caps Lock and AltGr applied); otherwise (a letter beyond ASCII, a dead
//   key, the compose key, a key that typed nothing) NUL and the PC scan code of the key's
//   place, as for a key the BIOS knew no character of (TypedKeyText).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vurn::keys {

// Modifier bits; the browser page passes the first six as they are.
enum Modifier : unsigned {
  kShift = 1,
  kCtrl = 2,
  kAlt = 4,        // an Alt that is not AltGr
  kMeta = 8,
  kAltGraph = 16,  // AltGr on layouts that have it: it types characters
  kNumLock = 32,
  kCapsLock = 64,
};

// The scan code given for a key or a character the PC's keyboard had no code for: a
// character beyond ASCII that came from no key (an input method's text, a character
// another program typed), or a key the PC did not have (volume, media, ...). A key like
// any other without a meaning. No PC key has this code; the pointer press has 255.
inline constexpr std::uint8_t kNoPcCode = 254;

struct Press {
  std::string_view place;  // KeyboardEvent.code's name of the key; "" when unknown
  unsigned modifiers = 0;  // Modifier bits held with it
  // The letter a to z the layout puts on the key, when the host knows it and it is
  // one ('\0' otherwise): Ctrl+letter goes by the layout's letter, as on the PC.
  char layoutLetter = '\0';
};

// The PC scan code of the key at `place` (set 1, the codes the BIOS put beside a
// character; the keys added later share the code of the key they copy, so Home and
// keypad 7 are both 71); kNoPcCode for a place the PC's keyboard did not have.
std::uint8_t ScanCodeAt(std::string_view place);

// Shift, Ctrl, Alt, AltGr, Caps Lock, Num Lock and Scroll Lock: keys that give no key
// text of their own when they only act as modifiers (their press still ends a timed
// wait). A host tells whether the key acts so: a compose key sits where AltGr does.
bool IsModifierPlace(std::string_view place);

// The key text a press gives by its place and modifiers alone, or nothing when what
// the key typed decides.
std::optional<std::string> OwnKeyText(const Press& press);

// The key text of a press whose own text is left to what it typed: `typed` is that
// text in UTF-8, empty when the key typed nothing (a dead key, a compose key, a key in
// the middle of an input method's composition). Of several characters (a dead key's
// accent that did not combine, then the letter) the last is the press's own.
std::string TypedKeyText(const Press& press, std::string_view typed);

// The key texts of a text that came with no key press: one per character, each a
// printable ASCII character as itself, any other as NUL and kNoPcCode.
std::vector<std::string> TextWithoutKeyTexts(std::string_view utf8);

}  // namespace vurn::keys
