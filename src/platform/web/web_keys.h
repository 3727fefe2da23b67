// The browser's keyboard events as the show's key texts, by the key rules every host
// shares (platform/model/key_rules.h).
//
// A KeyboardEvent carries both what the key is where it sits (`code`, "KeyQ", "F5",
// "Numpad7") and what it typed (`key`, "q", "@", "Home", "Dead", "Process" while an
// input method composes), so each keydown gives its key text at once: there is no
// separate text event to pair it with, and one press is one key text. Key repeat gives
// more, as a held key did on the PC.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/model/key_rules.h"

namespace vurn::web {

// The key text of a keydown, or nothing for a key that only acts as a modifier (Shift,
// Ctrl, Alt, AltGr, the lock keys). Such a key still goes down: it ends a timed wait.
// `modifiers` are keys::Modifier bits, as the page reads them from the event.
std::optional<std::string> KeyDownText(std::string_view code, std::string_view key,
                                       unsigned modifiers);

}  // namespace vurn::web
