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

namespace {

// "#" and a decimal byte at the front of `form`: the byte, and `form` moved past it.
std::optional<char> CodeAtFront(std::string_view& form) {
  if (form.size() < 2 || form[0] != '#') return std::nullopt;
  std::size_t i = 1;
  int code = 0;
  // Written as the trace writes it: no leading zeros, so "#01" is NUL and '1'.
  while (i < form.size() && i <= 3 && form[i] >= '0' && form[i] <= '9' && !(i > 1 && form[1] == '0')) {
    code = code * 10 + (form[i] - '0');
    ++i;
  }
  if (i == 1 || code > 255) return std::nullopt;
  form.remove_prefix(i);
  return static_cast<char>(code);
}

// A key text written as a trace writes it: "#27", "#0H", "#0#26". Only the shapes a key
// text has: one byte, or NUL and a scan code.
std::optional<std::string> KeyTextFromTraceForm(std::string_view form) {
  const auto first = CodeAtFront(form);
  if (!first) return std::nullopt;
  if (form.empty()) {
    if (*first == '\0') return std::nullopt;  // NUL alone is no key text: it starts one
    return std::string(1, *first);
  }
  if (*first != '\0') return std::nullopt;
  if (const auto second = CodeAtFront(form)) {
    if (form.empty()) return ExtendedKey(static_cast<std::uint8_t>(*second));
    return std::nullopt;
  }
  const auto c = static_cast<unsigned char>(form[0]);
  if (form.size() == 1 && c >= 32 && c <= 126 && c != '#') return ExtendedKey(c);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> KeyTextFromName(std::string_view name) {
  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(name[0]);
    if (c >= 33 && c <= 126) return std::string(name);
    return std::nullopt;
  }
  for (const NamedKey& k : NamedKeys()) {
    if (name == k.name) return k.text;
  }
  if (name.size() == 2 && name[0] == 'f' && name[1] >= '1' && name[1] <= '9') {
    return ExtendedKey(scan::FunctionKey(name[1] - '0'));
  }
  if (name == "f10") return ExtendedKey(scan::FunctionKey(10));
  return KeyTextFromTraceForm(name);
}

}  // namespace vurn
