// A key the simulator's script presses: at a keyboard poll (@P:KEY) or at a show time
// (T:KEY).
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "platform/model/cost_model.h"

namespace vurn::sim {

// A key's text, kept in place. No key text is longer than two characters (an extended
// key is NUL and its scan code), and a day's script holds tens of thousands of keys:
// strings of their own would cost each key several times its size.
class ScriptedText {
 public:
  static constexpr std::size_t kLongest = 2;

  ScriptedText() = default;
  explicit ScriptedText(std::string_view text) : size_(static_cast<std::uint8_t>(text.size())) {
    if (text.size() > kLongest) throw std::length_error("a key text of more than two characters");
    text.copy(chars_.data(), text.size());
  }
  std::string_view View() const { return {chars_.data(), size_}; }

 private:
  std::array<char, kLongest> chars_{};
  std::uint8_t size_ = 0;
};

struct ScriptedKey {
  std::uint64_t poll = 0;  // with atPoll
  ShowTime time = 0;       // without
  ScriptedText text;       // "" for shift, ctrl and alt: they go down without a key text
  bool atPoll = false;
};

}  // namespace vurn::sim
