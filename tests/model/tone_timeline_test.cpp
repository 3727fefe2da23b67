// The tone timeline keeps only what the waiting rule needs, and a show that a child
// types at for a long time holds no more memory than it did after the first minutes.
#include <gtest/gtest.h>

#include <malloc.h>

#include <optional>
#include <string>
#include <vector>

#include "app/sim_options.h"
#include "control/shared_state.h"
#include "control/show.h"
#include "phases/phases.h"
#include "platform/model/cost_model.h"
#include "platform/model/machine.h"
#include "platform/model/tone_timeline.h"
#include "platform/sim/sim_host.h"

namespace vurn {
namespace {

constexpr ShowTime kUnit = cost::ToneUnits(1);

TEST(ToneTimeline, WaitingRuleHoldsAfterTenThousandTones) {
  ToneTimeline timeline;
  // Back to back from 1 s: each tone starts where the one before it ended, however
  // many came before, and the timeline needs nothing of them but the last end.
  ShowTime now = cost::kNanosPerSecond;
  ShowTime expectedEnd = now;
  for (int i = 0; i < 10'000; ++i) {
    now = timeline.ReadyAt(now);
    const Tone t = timeline.Queue(now, 400 + i % 7000, 4 + i % 5);
    ASSERT_EQ(t.start, expectedEnd) << "tone " << i;
    expectedEnd += cost::ToneUnits(4 + i % 5);
    ASSERT_EQ(timeline.End(), expectedEnd) << "tone " << i;
  }
  const ShowTime end = timeline.End();
  const struct {
    const char* what;
    ShowTime now, ready;
  } cases[] = {
      {"long before the end: once less than 2 units remain", end - 50 * kUnit, end - 2 * kUnit + 1},
      {"exactly 2 units left: one nanosecond later", end - 2 * kUnit, end - 2 * kUnit + 1},
      {"less than 2 units left: at once", end - kUnit, end - kUnit},
      {"after the end: at once", end + 5 * kUnit, end + 5 * kUnit},
  };
  for (const auto& c : cases) EXPECT_EQ(timeline.ReadyAt(c.now), c.ready) << c.what;

  // After a silence the next tone starts when it is asked for, not at the old end.
  const Tone late = timeline.Queue(end + 100 * kUnit, 1000, 9);
  EXPECT_EQ(late.start, end + 100 * kUnit);
  EXPECT_EQ(timeline.End(), late.start + cost::ToneUnits(9));
}

TEST(ToneTimeline, QuietBeforeTheFirstTone) {
  ToneTimeline timeline;
  EXPECT_EQ(timeline.End(), 0);
  EXPECT_EQ(timeline.ReadyAt(0), 0);
  EXPECT_EQ(timeline.ReadyAt(123), 123);
}

#ifndef _WIN32
// Heap in use, as glibc counts it: small blocks and the large ones mapped on their own.
[[maybe_unused]] std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}
#endif

// Kid-Secure typing on the simulator's own host: a key every second, each answered by
// the banner's 66 tones, and nobody keeping the tones. Whatever grows with the keys or
// the tones shows up here as heap that the tenth minute holds and the first did not.
TEST(LongShow, KidSecureTypingHoldsNoMoreHeapAfterTenMinutesThanAfterOne) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator does not report the heap in use";
#elif defined(_WIN32)
  GTEST_SKIP() << "Windows' C library does not report the heap in use";
#else
  constexpr int kSeconds = 600;
  std::vector<sim::ScriptedKey> keys;
  const char* const letters[] = {"a", "k", "7", "+", "-", "space", "up", "shift", "z", "enter"};
  for (int s = 1; s < kSeconds; ++s) {
    keys.push_back(
        app::ParseScriptedKey(std::to_string(s) + ".25:" + letters[s % std::size(letters)]));
  }
  sim::SimHost host(std::move(keys), std::nullopt, kSeconds * cost::kNanosPerSecond);
  std::optional<std::size_t> afterOneMinute, atTheEnd;
  std::size_t tonesQueued = 0;
  host.SetToneSink([&](const Tone&) { ++tonesQueued; });  // counts, keeps nothing
  host.SetTimeSink([&](Machine& m) {
    const ShowTime now = m.clock.Now();
    if (!afterOneMinute && now >= 60 * cost::kNanosPerSecond) afterOneMinute = HeapInUse();
    if (!atTheEnd && now >= (kSeconds - 1) * cost::kNanosPerSecond) atTheEnd = HeapInUse();
  });
  ResetSharedState();
  Machine machine(host, 0);
  ActiveMachine active(machine);
  try {
    RunShow(ThePhases(), "", true);
    FAIL() << "the show ended";
  } catch (const HostStop&) {}
  ASSERT_TRUE(afterOneMinute && atTheEnd);
  // Nine minutes of keys, about 35,000 tones: a tone kept costs at least 16 bytes.
  EXPECT_GT(tonesQueued, 30'000u);
  EXPECT_LE(*atTheEnd, *afterOneMinute + 4096)
      << "heap after one minute " << *afterOneMinute << " B, after ten " << *atTheEnd << " B";
#endif
}

}  // namespace
}  // namespace vurn
