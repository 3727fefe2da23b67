// The BIOS keyboard buffer: up to 15 key texts; a key pressed when it is full is lost,
// so a toddler's storm never leaves a minute of backlog.
#pragma once

#include <deque>
#include <string>

namespace vurn {

class KeyQueue {
 public:
  static constexpr std::size_t kCapacity = 15;

  // Returns false (and drops the key) when the queue is full or the text is empty.
  bool Push(std::string keyText);
  // The oldest waiting key text, or "" when none is waiting.
  std::string Pop();
  std::size_t Size() const { return keys_.size(); }

 private:
  std::deque<std::string> keys_;
};

}  // namespace vurn
