/*
 * A bounded first-in, first-out queue: when full it refuses the new key and keeps the old ones.
 */
#include "platform/model/key_queue.h"

namespace vurn {

bool KeyQueue::Push(std::string keyText) {
  if (keyText.empty() || keys_.size() >= kCapacity) return false;
  keys_.push_back(std::move(keyText));
  return true;
}

std::string KeyQueue::Pop() {
  // front() needs a non-empty deque.
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace vurn
