// When the real host wakes for the show, and the keys it holds until the show gets to
// the time they were pressed at.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/model/held_keys.h"
#include "platform/model/key_queue.h"
#include "platform/model/tone_timeline.h"
#include "platform/model/wake_plan.h"

namespace vurn {
namespace {

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kRefresh = 16'666'667;  // 60 Hz
constexpr WallTime kNoTone{std::numeric_limits<std::int64_t>::max()};

TEST(FrameAtOrAfter, RoundsUpToTheGridFromEitherSide) {
  const WallTime grid{1000 * kMs};
  const struct {
    WallTime t, frame;
  } cases[] = {
      {grid, grid},                 // on a grid point: that one
      {grid + 1, grid + kRefresh},  // just after: the next
      {grid + kRefresh, grid + kRefresh},
      {grid + 3 * kRefresh - 5, grid + 3 * kRefresh},
      {grid - 1, grid},                        // before the grid point given
      {grid - kRefresh - 1, grid - kRefresh},  // more than a period before: still on the grid
      {grid - 2 * kRefresh, grid - 2 * kRefresh},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FrameAtOrAfter(grid, kRefresh, c.t), c.frame) << (c.t - grid);
}

TEST(NextWake, OncePerFrameWithoutKeysOrTones) {
  // A title step (3 ms of show) is due long before the next frame: the host sleeps
  // through it and wakes for the frame, so five or six steps run in one go.
  const WallTime grid{500 * kMs};
  const struct {
    const char* what;
    WakeInputs in;
    WallTime wake;
  } cases[] = {
      {"a step due before the frame: the frame",
       {grid - 13 * kMs, grid, kRefresh, kNoTone, false},
       grid},
      {"a step due after the frame: the frame after it",
       {grid + 2 * kMs, grid, kRefresh, kNoTone, false},
       grid + kRefresh},
      {"a key waiting: as soon as the step is due",
       {grid - 13 * kMs, grid, kRefresh, kNoTone, true},
       grid - 13 * kMs},
      {"the next tone needed before the frame: then",
       {grid - 13 * kMs, grid, kRefresh, grid - 8 * kMs, false},
       grid - 8 * kMs},
      {"the next tone needed after the frame: the frame",
       {grid - 13 * kMs, grid, kRefresh, grid + 4 * kMs, false},
       grid},
      {"the tone needed before the step is due: when the step is",
       {grid - 13 * kMs, grid, kRefresh, grid - 20 * kMs, false},
       grid - 13 * kMs},
      // Woken for a tone just before a frame, with the key's message drawn: it goes
      // out on that frame, not on the first frame after the show's next step.
      {"drawn and not shown, the step due after the frame: the frame",
       {grid + 5 * kMs, grid, kRefresh, kNoTone, false, true},
       grid},
      {"drawn and not shown, the step due before the frame: the frame, as ever",
       {grid - 13 * kMs, grid, kRefresh, kNoTone, false, true},
       grid},
      {"drawn and not shown, a key waiting for a step due after the frame: the frame",
       {grid + 5 * kMs, grid, kRefresh, kNoTone, true, true},
       grid},
  };
  for (const auto& c : cases) EXPECT_EQ(NextWake(c.in), c.wake) << c.what;
}

TEST(ToneNeed, FollowsTheWaitingRuleWhileATonesSounds) {
  ToneTimeline tones;
  EXPECT_EQ(ToneNeed(tones, 0), std::numeric_limits<ShowTime>::max()) << "never a tone";
  const Tone t = tones.Queue(10 * kMs, 1000, 9);  // about 15.5 ms
  const ShowTime twoUnits = cost::ToneUnits(2);
  // While it sounds, the next tone may come once less than two units remain.
  EXPECT_EQ(ToneNeed(tones, t.start), t.End() - twoUnits + 1);
  EXPECT_EQ(ToneNeed(tones, t.End() - twoUnits + 1), t.End() - twoUnits + 1);
  // In its last two units the show may queue one at any step.
  EXPECT_EQ(ToneNeed(tones, t.End() - 1), t.End() - 1);
  // Quiet again: nothing to wake for.
  EXPECT_EQ(ToneNeed(tones, t.End()), std::numeric_limits<ShowTime>::max());
}

TEST(HeldKeys, ReachTheQueueWhenTheShowGetsToTheirTime) {
  HeldKeys held;
  KeyQueue queue;
  EXPECT_TRUE(held.Hold(100, "a", true));
  EXPECT_TRUE(held.Hold(200, "", true));  // Shift: goes down, gives no text
  EXPECT_TRUE(held.Hold(300, "b", true));
  EXPECT_EQ(held.FirstKeyDown(), 100);

  held.ReleaseUpTo(99, queue);
  EXPECT_EQ(queue.Size(), 0u) << "not before its time";
  held.ReleaseUpTo(200, queue);
  EXPECT_EQ(queue.Pop(), "a");
  EXPECT_EQ(queue.Size(), 0u) << "Shift gives no key text";
  EXPECT_EQ(held.FirstKeyDown(), 300);
  EXPECT_EQ(held.FirstDue(), 300);
  held.ReleaseUpTo(1000, queue);
  EXPECT_EQ(queue.Pop(), "b");
  EXPECT_TRUE(held.Empty());
  EXPECT_EQ(held.FirstKeyDown(), std::nullopt);
}

TEST(HeldKeys, KeepTheirOrderAndDropWhenFull) {
  HeldKeys held;
  KeyQueue queue;
  // A key stamped earlier than the one before it (the clocks were re-based between
  // them) still comes after it.
  held.Hold(500, "x", true);
  held.Hold(400, "y", false);
  held.ReleaseUpTo(450, queue);
  EXPECT_EQ(queue.Size(), 0u);
  held.ReleaseUpTo(500, queue);
  EXPECT_EQ(queue.Pop(), "x");
  EXPECT_EQ(queue.Pop(), "y");

  // Round and round the ring: a storm far larger than it holds keeps only what fits.
  int dropped = 0;
  for (int i = 0; i < 100; ++i) {
    if (!held.Hold(1000 + i, std::string(1, static_cast<char>('a' + i % 26)), true)) ++dropped;
  }
  EXPECT_EQ(dropped, 100 - static_cast<int>(HeldKeys::kCapacity));
  std::string got;
  for (int round = 0; round < 3; ++round) {
    held.ReleaseUpTo(1000 + 10 * (round + 1) - 1, queue);
    for (std::string k = queue.Pop(); !k.empty(); k = queue.Pop()) got += k;
  }
  held.ReleaseUpTo(5000, queue);
  for (std::string k = queue.Pop(); !k.empty(); k = queue.Pop()) got += k;
  EXPECT_EQ(got, "abcdefghijklmnopqrstuvwxyzabcdef");  // the first 32, in order
  EXPECT_TRUE(held.Empty());
  EXPECT_TRUE(held.Hold(6000, "q", true)) << "room again";
}

}  // namespace
}  // namespace vurn
