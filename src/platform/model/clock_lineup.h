// Lines the show clock up with a wall clock. The show charges fixed costs to its own clock
// and runs far faster than those costs on a modern machine, so the real host asks this
// class, after every charge, whether to sleep; when the show has fallen behind (a slow
// machine, a stopped process, a stalled window system, a wall clock that jumped) it
// re-bases instead of racing, so a stall never turns into a burst: the show goes on from
// where it stood. Pure arithmetic: the host owns the wall clock.
#pragma once

#include <cstdint>

#include "platform/model/cost_model.h"
#include "platform/model/wall_time.h"

namespace vurn {

class ClockLineup {
 public:
  // Ahead by less than minSleep: not worth a sleep, the show goes on (the next charge
  // will find more). Behind by more than maxLag: re-base. Behind by less: catch up, so
  // the small lateness of every wake-up does not add up to drift. The real host runs the
  // show in batches of a frame (it sleeps past the show's next step until the next frame
  // is due), so one frame behind is the ordinary state and a slow frame on top of it must
  // not lose show time; anything longer is a stall, and is not caught up at all.
  static constexpr std::int64_t kMinSleep = 1'000'000;  // 1 ms
  static constexpr std::int64_t kMaxLag = 40'000'000;   // 40 ms, under three frames

  ClockLineup(ShowTime show, WallTime wall, std::int64_t minSleep = kMinSleep,
              std::int64_t maxLag = kMaxLag);

  // The wall time at which show time `show` is due.
  WallTime DueAt(ShowTime show) const { return wallBase_ + (show - showBase_); }
  // The show time the wall clock stands at.
  ShowTime ShowAt(WallTime wall) const { return showBase_ + (wall - wallBase_); }

  // Given where both clocks stand: how long the host should sleep (0 for not at all).
  // Re-bases first when the show is too far behind.
  std::int64_t SleepFor(ShowTime show, WallTime wall);

  // How far the show, standing at `show`, may run before the host looks at the wall
  // clock again: up to where the wall clock stands, which is at most maxLag ahead, since
  // it re-bases first when the show is further behind than that. Never less than `show`.
  ShowTime RunUpTo(ShowTime show, WallTime wall);

  // Makes `show` due at `wall` from now on.
  void Rebase(ShowTime show, WallTime wall);
  std::uint64_t Rebases() const { return rebases_; }

 private:
  ShowTime showBase_;
  WallTime wallBase_;
  std::int64_t minSleep_, maxLag_;
  std::uint64_t rebases_ = 0;
};

}  // namespace vurn
