#include "platform/web/web_keys.h"

#include <array>

namespace vurn::web {
namespace {

// The `key` names of keys that act only as modifiers. The compose key sits where AltGr
// does, but its `key` is "Compose" (or "Dead", "Unidentified"): a key of its own.
constexpr std::array<std::string_view, 8> kModifierKeys = {
    "Shift", "Control", "Alt", "AltGraph", "CapsLock", "NumLock", "ScrollLock", "Fn",
};

bool IsModifierKey(std::string_view key) {
  for (const std::string_view m : kModifierKeys) {
    if (m == key) return true;
  }
  return false;
}

// Whether `key` is one character (a code point, in UTF-8) rather than a key's name.
bool IsOneCharacter(std::string_view key) {
  if (key.empty()) return false;
  const auto lead = static_cast<unsigned char>(key[0]);
  const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return key.size() == length;
}

}  // namespace

std::optional<std::string> KeyDownText(std::string_view code, std::string_view key, unsigned mod) {
  keys::Press press;
  // "OSLeft" and "OSRight" are older browsers' names for the Windows keys.
  press.place = code == "OSLeft" ? "MetaLeft" : code == "OSRight" ? "MetaRight" : code;
  press.modifiers = mod;
  if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') press.layoutLetter = key[0];
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z')
    press.layoutLetter = static_cast<char>(key[0] - 'A' + 'a');
  if (auto own = keys::OwnKeyText(press)) return own;
  if (IsModifierKey(key)) return std::nullopt;
  // A name ("Dead", "Process", "Unidentified") types no character.
  return keys::TypedKeyText(press, IsOneCharacter(key) ? key : std::string_view());
}

}  // namespace vurn::web
