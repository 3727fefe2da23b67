/*
 * One pair of base times ties show time to wall time, and both queries may move it.
 */
#include "platform/model/clock_lineup.h"

namespace vurn {

ClockLineup::ClockLineup(ShowTime show, WallTime wall, std::int64_t minSleep, std::int64_t maxLag)
    : showBase_(show), wallBase_(wall), minSleep_(minSleep), maxLag_(maxLag) {}

std::int64_t ClockLineup::SleepFor(ShowTime show, WallTime wall) {
  const std::int64_t ahead = DueAt(show) - wall;
  if (ahead >= minSleep_) return ahead;
  // With the defaults, 39 ms behind keeps the bases and 41 ms behind moves them.
  if (-ahead > maxLag_) {
    Rebase(show, wall);
    ++rebases_;
  }
  return 0;
}

ShowTime ClockLineup::RunUpTo(ShowTime show, WallTime wall) {
  // Called for its re-base alone: ShowAt must read the bases it leaves.
  SleepFor(show, wall);
  const ShowTime standing = ShowAt(wall);
  return standing > show ? standing : show;
}

void ClockLineup::Rebase(ShowTime show, WallTime wall) {
  showBase_ = show;
  wallBase_ = wall;
}

}  // namespace vurn
