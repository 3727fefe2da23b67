// The show clock: the show's own time, which every service advances by its cost.
#pragma once

#include "platform/model/cost_model.h"

namespace vurn {

class ShowClock {
 public:
  ShowTime Now() const { return now_; }
  void AdvanceBy(ShowTime amount) {
    if (amount > 0) now_ += amount;
  }
  void AdvanceTo(ShowTime when) {
    if (when > now_) now_ = when;
  }

 private:
  ShowTime now_ = 0;
};

}  // namespace vurn
