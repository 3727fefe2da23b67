#include "platform/model/key_text.h"

namespace vurn {

std::string KeyTextForTrace(const std::string& keyText) {
  std::string out;
  for (const char ch : keyText) {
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

}  // namespace vurn
