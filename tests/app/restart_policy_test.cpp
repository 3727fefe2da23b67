/*
 * Feeds invented endings of a show to a RestartPolicy and checks whether it answers with a
 * restart, an exit and its status, or giving up. The clock is the last argument of OnEnd, in
 * nanoseconds, so no test waits. A policy remembers the restarts it has granted: the table builds
 * a fresh one per row, while the tests of the limit call one policy repeatedly with rising times.
 */
#include "app/restart_policy.h"

#include <gtest/gtest.h>

namespace vurn::app {
namespace {

using Action = RestartPolicy::Action;
constexpr std::int64_t kSecond = 1'000'000'000;
constexpr int kSegv = 11, kKill = 9, kTerm = 15;

TEST(RestartPolicy, OneEnd) {
  struct Case {
    const char* what;
    // True with a signal number, or false with an exit status. An exit after signal 11 gives
    // status 128 + 11 = 139.
    ShowEnd end;
    bool locked, stopAsked;
    Action action;
    int status;
  } const cases[] = {
      {"a crash while locked", {true, kSegv}, true, false, Action::Restart, 0},
      {"killed while locked", {true, kKill}, true, false, Action::Restart, 0},
      {"the X connection lost while locked", {false, 1}, true, false, Action::Restart, 0},
      {"a crash in normal mode", {true, kSegv}, false, false, Action::Exit, 128 + kSegv},
      {"status 1 in normal mode", {false, 1}, false, false, Action::Exit, 1},
      {"the farewell", {false, 0}, false, false, Action::Exit, 0},
      {"SIGTERM sent to the show itself while locked", {false, 0}, true, false, Action::Exit, 0},
      {"SIGTERM passed on by the parent while locked", {false, 0}, true, true, Action::Exit, 0},
      {"a stop asked for, and the show died of it",
       {true, kTerm},
       true,
       true,
       Action::Exit,
       128 + kTerm},
  };
  for (const Case& c : cases) {
    RestartPolicy policy;
    const RestartPolicy::Decision d = policy.OnEnd(c.end, c.locked, c.stopAsked, 0);
    EXPECT_EQ(d.action, c.action) << c.what;
    // A restart has no status to pass on, so the 0 in those rows is filler.
    if (d.action != Action::Restart) { EXPECT_EQ(d.status, c.status) << c.what; }
  }
}

TEST(RestartPolicy, GivesUpAfterTooManyRestartsInAMinute) {
  RestartPolicy policy;
  const ShowEnd crash{true, kSegv};
  for (int i = 0; i < RestartPolicy::kMaxRestarts; ++i) {
    EXPECT_EQ(policy.OnEnd(crash, true, false, i * kSecond).action, Action::Restart) << i;
  }
  // At 10 s the restarts from 0 to 4 s are all under a minute old, so the sixth crash is refused,
  // with status 1 and not 139.
  const RestartPolicy::Decision d = policy.OnEnd(crash, true, false, 10 * kSecond);
  EXPECT_EQ(d.action, Action::GiveUp);
  EXPECT_EQ(d.status, 1);
}

TEST(RestartPolicy, RestartsOlderThanAMinuteNoLongerCount) {
  RestartPolicy policy;
  const ShowEnd crash{true, kSegv};
  // Five restarts at 0..4 s; at 60 s the first has aged out, so one more is allowed, and
  // only one: the other four still count.
  for (int i = 0; i < RestartPolicy::kMaxRestarts; ++i)
    policy.OnEnd(crash, true, false, i * kSecond);
  // The restart at 0 s is exactly 60 s old here, which is already too old to count.
  EXPECT_EQ(policy.OnEnd(crash, true, false, 60 * kSecond).action, Action::Restart);
  EXPECT_EQ(policy.OnEnd(crash, true, false, 60 * kSecond + 1).action, Action::GiveUp);
  // A crash a long while later starts afresh.
  RestartPolicy later;
  for (int i = 0; i < RestartPolicy::kMaxRestarts; ++i)
    later.OnEnd(crash, true, false, i * kSecond);
  EXPECT_EQ(later.OnEnd(crash, true, false, 300 * kSecond).action, Action::Restart);
}

}  // namespace
}  // namespace vurn::app
