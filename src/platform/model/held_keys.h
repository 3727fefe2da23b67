// Keys that a real host has taken from the keyboard but whose moment in show time has
// not come yet. A host that lets the show run in batches (everything that fell due while
// it slept, in one go) must not hand a key over at the first poll of the batch: the show
// would read it earlier in show time than it was pressed. Each key waits here with the
// show time it went down at and reaches the queue when the show gets there.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "platform/model/cost_model.h"
#include "platform/model/key_queue.h"

namespace vurn {

class HeldKeys {
 public:
  // Far more than a child can press between two frames; when it is full the newest
  // key is lost, as a full keyboard buffer loses it.
  static constexpr std::size_t kCapacity = 32;

  // A key went down (`wentDown`) and/or gave a key text (`text`, may be empty) at show
  // time `due`. Returns false when it was dropped. Times must not go back: a key held
  // for a time before the one before it is held for that one's time instead.
  bool Hold(ShowTime due, std::string text, bool wentDown);

  // Hands the texts of the keys due at or before `now` to `queue`, in order.
  void ReleaseUpTo(ShowTime now, KeyQueue& queue);

  // The show time the first held key that went down is due at, if any is held.
  std::optional<ShowTime> FirstKeyDown() const;

  bool Empty() const { return count_ == 0; }
  // The due time of the oldest held key; only when not Empty().
  ShowTime FirstDue() const { return keys_[first_].due; }

 private:
  struct Held {
    ShowTime due = 0;
    std::string text;
    bool wentDown = false;
  };
  std::array<Held, kCapacity> keys_;
  std::size_t first_ = 0, count_ = 0;
};

}  // namespace vurn
