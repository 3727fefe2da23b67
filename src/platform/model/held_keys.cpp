/*
 * A ring of key events whose due times never decrease, so release and search both start at the
 * oldest.
 */
#include "platform/model/held_keys.h"

#include <algorithm>
#include <utility>

namespace vurn {

bool HeldKeys::Hold(ShowTime due, std::string text, bool wentDown) {
  if (count_ == kCapacity) return false;
  // A key for 50 arriving after one for 80 is held for 80; ReleaseUpTo stops at the first key not
  // yet due and relies on this order.
  if (count_ > 0) due = std::max(due, keys_[(first_ + count_ - 1) % kCapacity].due);
  Held& h = keys_[(first_ + count_) % kCapacity];
  h.due = due;
  h.text = std::move(text);
  h.wentDown = wentDown;
  ++count_;
  return true;
}

void HeldKeys::ReleaseUpTo(ShowTime now, KeyQueue& queue) {
  while (count_ > 0 && keys_[first_].due <= now) {
    Held& h = keys_[first_];
    // An event without text leaves the ring here without reaching the queue.
    if (!h.text.empty()) queue.Push(std::move(h.text));  // a full queue drops it
    h.text.clear();
    first_ = (first_ + 1) % kCapacity;
    --count_;
  }
}

std::optional<ShowTime> HeldKeys::FirstKeyDown() const {
  for (std::size_t i = 0; i < count_; ++i) {
    const Held& h = keys_[(first_ + i) % kCapacity];
    if (h.wentDown) return h.due;
  }
  return std::nullopt;
}

}  // namespace vurn
