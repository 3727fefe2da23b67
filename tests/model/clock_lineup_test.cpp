// Lining the show clock up with the wall clock, against a fake wall clock: the host
// sleeps when the show is ahead, catches up small lateness, and re-bases after a stall
// instead of racing through it.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/model/clock_lineup.h"

namespace vurn {
namespace {

constexpr std::int64_t kMs = 1'000'000;

// A wall clock that only moves when told to; every sleep wakes a little late, as a
// real one does.
struct FakeWall {
  WallTime now{5'000 * kMs};  // any origin
  std::int64_t lateness = 0;
  void Sleep(std::int64_t ns) { now += ns + lateness; }
};

// Runs a show that charges `step` per call and lets the host sleep as told, until the
// show clock reaches `until`. Returns how many steps ran without any sleep.
struct ShowRun {
  ShowTime show = 0;
  int unslept = 0;
  void Until(ClockLineup& lineup, FakeWall& wall, ShowTime until, ShowTime step,
             std::int64_t cpuPerStep = 0) {
    while (show < until) {
      show += step;
      wall.now += cpuPerStep;
      const std::int64_t sleep = lineup.SleepFor(show, wall.now);
      if (sleep > 0) {
        wall.Sleep(sleep);
      } else {
        ++unslept;
      }
    }
  }
};

TEST(ClockLineup, DecidesFromHowFarAheadOrBehindTheShowIs) {
  const struct Case {
    const char* what;
    std::int64_t showAheadBy;  // negative: behind
    std::int64_t sleep;
    bool rebased;
  } cases[] = {
      {"ahead: sleep until due", 3 * kMs, 3 * kMs, false},
      {"ahead by exactly the minimum: sleep", ClockLineup::kMinSleep, ClockLineup::kMinSleep,
       false},
      {"ahead by less than the minimum: go on", ClockLineup::kMinSleep - 1, 0, false},
      {"on time", 0, 0, false},
      {"a little behind: catch up", -ClockLineup::kMaxLag, 0, false},
      {"too far behind: re-base", -ClockLineup::kMaxLag - 1, 0, true},
  };
  for (const Case& c : cases) {
    const WallTime start{1'000 * kMs};
    ClockLineup lineup(0, start);
    const ShowTime show = 500 * kMs;
    const WallTime wall = start + show - c.showAheadBy;
    EXPECT_EQ(lineup.SleepFor(show, wall), c.sleep) << c.what;
    EXPECT_EQ(lineup.Rebases(), c.rebased ? 1u : 0u) << c.what;
    // After a re-base the show time stands at the wall time; otherwise the old line holds.
    EXPECT_EQ(lineup.DueAt(show), c.rebased ? wall : start + show) << c.what;
  }
}

TEST(ClockLineup, RunsUpToTheWallClockButResumesAStallWhereTheShowStood) {
  const struct Case {
    const char* what;
    std::int64_t showAheadBy;  // negative: behind
    std::int64_t runsOnBy;     // how far past where it stands the show may run
    bool rebased;
  } cases[] = {
      {"ahead: no further than it stands", 5 * kMs, 0, false},
      {"on time", 0, 0, false},
      {"a little behind: catches up", -3 * kMs, 3 * kMs, false},
      {"behind by the allowed lag: catches it up", -ClockLineup::kMaxLag, ClockLineup::kMaxLag,
       false},
      {"behind by more: re-based, no catching up", -ClockLineup::kMaxLag - 1, 0, true},
      {"the process stopped for three minutes", -180'000 * kMs, 0, true},
      {"the wall clock jumped five hours", -18'000'000 * kMs, 0, true},
  };
  for (const Case& c : cases) {
    const WallTime start{1'000 * kMs};
    ClockLineup lineup(0, start);
    const ShowTime show = 500 * kMs;
    const WallTime wall = start + show - c.showAheadBy;
    EXPECT_EQ(lineup.RunUpTo(show, wall), show + c.runsOnBy) << c.what;
    EXPECT_EQ(lineup.Rebases(), c.rebased ? 1u : 0u) << c.what;
    // Re-based: from here on the show goes on at the wall clock's pace from where it stood.
    if (c.rebased) {
      EXPECT_EQ(lineup.RunUpTo(show + 10 * kMs, wall + 10 * kMs), show + 10 * kMs) << c.what;
      EXPECT_EQ(lineup.Rebases(), 1u) << c.what;
    }
  }
}

TEST(ClockLineup, LateWakeUpsDoNotAddUpToDrift) {
  FakeWall wall;
  wall.lateness = kMs / 10;  // every sleep 0.1 ms late
  const WallTime start = wall.now;
  ClockLineup lineup(0, start);
  ShowRun run;
  // A minute of show in steps of 3 ms (the default pacing delay), each taking 20 us.
  run.Until(lineup, wall, 60'000 * kMs, 3 * kMs, 20'000);
  EXPECT_EQ(lineup.Rebases(), 0u);
  // The show ends where the wall clock is, give or take one step's lateness.
  EXPECT_LE(wall.now - start - run.show, kMs / 10);
  EXPECT_GE(wall.now - start - run.show, -3 * kMs);
}

TEST(ClockLineup, ShowSlowerThanTheWallCatchesUpSmallLagsOnly) {
  // Steps of 1 ms of show that take 1.5 ms of CPU: the show can never keep up.
  FakeWall wall;
  ClockLineup lineup(0, wall.now);
  ShowRun run;
  run.Until(lineup, wall, 1'000 * kMs, kMs, 3 * kMs / 2);
  EXPECT_EQ(run.unslept, 1000);
  // It falls behind by up to the allowed lag, then re-bases, and again.
  EXPECT_GE(lineup.Rebases(), 10u);
  EXPECT_LE(wall.now - lineup.DueAt(run.show), ClockLineup::kMaxLag);
}

TEST(ClockLineup, AStallIsNotCaughtUpInABurst) {
  FakeWall wall;
  ClockLineup lineup(0, wall.now);
  ShowRun run;
  run.Until(lineup, wall, 10'000 * kMs, 3 * kMs);
  ASSERT_EQ(lineup.Rebases(), 0u);
  wall.now += 2'000 * kMs;  // the laptop was suspended for two seconds
  const int unsleptBefore = run.unslept;
  const WallTime resumed = wall.now;
  const ShowTime showAtResume = run.show;
  run.Until(lineup, wall, 11'000 * kMs, 3 * kMs);
  EXPECT_EQ(lineup.Rebases(), 1u);
  // Only the step that found the stall ran without sleeping; the show after it took as
  // long on the wall clock as it did in show time (less that one step), not an instant.
  EXPECT_EQ(run.unslept - unsleptBefore, 1);
  EXPECT_EQ(wall.now - resumed, run.show - showAtResume - 3 * kMs);
}

TEST(ClockLineup, ShowAtIsTheInverseOfDueAt) {
  ClockLineup lineup(7 * kMs, WallTime(100 * kMs));
  EXPECT_EQ(lineup.DueAt(7 * kMs), WallTime(100 * kMs));
  EXPECT_EQ(lineup.ShowAt(lineup.DueAt(123 * kMs)), 123 * kMs);
  lineup.Rebase(50 * kMs, WallTime(900 * kMs));
  EXPECT_EQ(lineup.ShowAt(WallTime(901 * kMs)), 51 * kMs);
}

}  // namespace
}  // namespace vurn
