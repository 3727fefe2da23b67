/*
 * Turns key names into key texts, and key texts into a printable form for the trace. A name is
 * tried as a single character, then against the table, then as f1 to f10.
 */
#include "platform/model/key_text.h"

#include <array>

namespace vurn {
namespace {

struct NamedKey {
  std::string_view name;
  std::string text;
};

// Built on the first call and shared by later ones. An empty text marks a known key that types
// nothing, which differs from the nullopt of an unknown name.
const std::array<NamedKey, 21>& NamedKeys() {
  static const std::array<NamedKey, 21> keys = {{
      {"space", " "},
      {"esc", std::string(1, kEsc)},
      {"enter", "\r"},
      {"tab", "\t"},
      {"backspace", "\b"},
      {"up", ExtendedKey(scan::kUp)},
      {"down", ExtendedKey(scan::kDown)},
      {"left", ExtendedKey(scan::kLeft)},
      {"right", ExtendedKey(scan::kRight)},
      {"home", ExtendedKey(scan::kHome)},
      {"end", ExtendedKey(scan::kEnd)},
      {"pgup", ExtendedKey(scan::kPageUp)},
      {"pgdn", ExtendedKey(scan::kPageDown)},
      {"ins", ExtendedKey(scan::kInsert)},
      {"del", ExtendedKey(scan::kDelete)},
      {"f11", ExtendedKey(scan::FunctionKey(11))},
      {"f12", ExtendedKey(scan::FunctionKey(12))},
      {"shift", ""},
      {"ctrl", ""},
      {"alt", ""},
      {"click", PointerPressKey()},
  }};
  return keys;
}

}  // namespace

std::string KeyTextForTrace(const std::string& keyText) {
  std::string out;
  for (const char ch : keyText) {
    // Through unsigned char, so a byte of 200 comes out as #200 and not as a negative number where
    // char is signed; "\r" becomes #13.
    const auto code = static_cast<unsigned char>(ch);
    if (code >= 32 && code <= 126) {
      out += ch;
    } else {
      out += '#';
      out += std::to_string(code);
    }
  }
  return out;
}

std::optional<std::string> KeyTextFromName(std::string_view name) {
  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(name[0]);
    // From 33, not 32: a lone blank is refused, and the table's "space" gives it instead.
    if (c >= 33 && c <= 126) return std::string(name);
    return std::nullopt;
  }
  for (const NamedKey& k : NamedKeys()) {
    if (name == k.name) return k.text;
  }
  // f11 and f12 have already matched in the table; f0 falls through to nullopt.
  if (name.size() == 2 && name[0] == 'f' && name[1] >= '1' && name[1] <= '9') {
    return ExtendedKey(scan::FunctionKey(name[1] - '0'));
  }
  if (name == "f10") return ExtendedKey(scan::FunctionKey(10));
  return std::nullopt;
}

}  // namespace vurn
