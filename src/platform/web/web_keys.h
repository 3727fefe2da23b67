// The browser's keyboard events as the show's key texts, by the same rules as the
// desktop: printable characters as typed (the layout, Shift and Caps Lock applied),
// Esc, Enter, Backspace and Tab as their control characters, Ctrl+letter its control
// code, and the extended keys as NUL plus their PC scan code.
//
// A KeyboardEvent carries both what the key is where it sits (`code`, "KeyQ", "F5",
// "Numpad7") and what it typed (`key`, "q", "@", "Home"), so each keydown gives its key
// text at once: there is no separate text event to pair it with, and one press is one
// key text. Key repeat gives more, as a held key did on the PC.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vurn::web {

// Modifier bits as the page passes them, from KeyboardEvent.getModifierState().
enum KeyModifier : unsigned {
  kShift = 1,
  kCtrl = 2,
  kAlt = 4,
  kMeta = 8,
  kAltGraph = 16,  // AltGr on layouts that have it: it types characters
  kNumLock = 32,
};

// The key text of a keydown, or nothing for a key that gives none (Shift, Ctrl, a dead
// key, a character beyond ASCII). Such a key still goes down: it ends a timed wait.
std::optional<std::string> KeyDownText(std::string_view code, std::string_view key,
                                       unsigned modifiers);

}  // namespace vurn::web
