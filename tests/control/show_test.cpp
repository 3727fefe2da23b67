// The show as a whole: the title, the scheduler, the phase contract, the farewell, and
// abandoning routines without piling up the stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>

#include "control/farewell.h"
#include "control/scheduler.h"
#include "phases/phases.h"
#include "platform/model/cost_model.h"
#include "platform/services.h"
#include "show_fixture.h"

namespace vurn {
namespace {

using testing::Key;
using testing::KeyAtPoll;
using testing::ShowFixture;

ShowTime TimeOf(const std::string& traceLine) {
  const auto a = traceLine.find(' ');
  const auto b = traceLine.find(' ', a + 1);
  return static_cast<ShowTime>(std::stod(traceLine.substr(a + 1, b - a - 1)) * 1e9 + 0.5);
}

std::string FirstLineWith(const std::vector<std::string>& trace, const std::string& event) {
  for (const auto& l : trace) {
    if (l.size() >= event.size() && l.compare(l.size() - event.size(), event.size(), event) == 0)
      return l;
  }
  return {};
}

class Title : public ShowFixture {};

TEST_F(Title, LastsNineThousandPacedStepsPlusStretchAndWipe) {
  Boot({}, 9001);  // stops at the first poll after the title: the first phase's
  RunWholeShow();
  const std::string scheduler = FirstLineWith(trace, " scheduler");
  ASSERT_FALSE(scheduler.empty());
  EXPECT_EQ(scheduler.substr(0, scheduler.find(' ')), "9000") << "every frame step polls once";
  const ShowTime length = TimeOf(scheduler);

  // The frame around (1,1)-(327,188) writes 2 * 327 + 2 * 188 pixels per flash.
  const ShowTime flash = cost::kDrawCall + 1030 * cost::kPixelWrite;
  const ShowTime paced = 9000 * (3000 * cost::kBusyPass + flash);
  // The stretch draws two boxes a pass for 313 passes, the wipe two full-width lines a
  // pass for 480 passes; neither can cost more than boxes and lines of the whole screen.
  const ShowTime stretchAtMost = 313 * 2 * (cost::kDrawCall + 2 * (640 + 480) * cost::kPixelWrite);
  const ShowTime wipeAtMost = 480 * 2 * (cost::kDrawCall + 641 * cost::kPixelWrite);
  const ShowTime textAtMost = 30 * 80 * (cost::kDrawCall + 128 * cost::kPixelWrite);
  EXPECT_GT(length, paced + 313 * 2 * cost::kDrawCall + 480 * 2 * cost::kDrawCall);
  EXPECT_LT(length, paced + stretchAtMost + wipeAtMost + textAtMost);
  // About half a minute at the default delay.
  EXPECT_GT(length, 30 * cost::kNanosPerSecond);
  EXPECT_LT(length, 34 * cost::kNanosPerSecond);
}

TEST_F(Title, ZDuringTheFrameSkipsStretchAndWipe) {
  Boot({Key("@100:z")}, 101);
  RunWholeShow();
  const std::string key = FirstLineWith(trace, " key z");
  const std::string scheduler = FirstLineWith(trace, " scheduler");
  ASSERT_FALSE(key.empty());
  ASSERT_FALSE(scheduler.empty());
  // Only the key's three tones lie between the key and the scheduler.
  EXPECT_LT(TimeOf(scheduler) - TimeOf(key), cost::ToneUnits(20));
  EXPECT_EQ(shared.holdPhase, 0);
}

TEST_F(Title, RowNineteenShowsTheStartingDelay) {
  struct Case {
    std::string tail;
    std::int16_t delay;
  };
  for (const Case& c : {Case{"", 3000}, Case{"hello", 0}, Case{"-7", -7}, Case{"2.5", 2}}) {
    Boot({}, 0);  // stop before the first poll and its pacing delay
    RunWholeShow(c.tail);
    EXPECT_EQ(EventsStartingWith("title"),
              std::vector<std::string>{"title " + std::to_string(c.delay)})
        << c.tail;
    EXPECT_EQ(shared.delayCount, c.delay);
  }
  // The first pacing delay turns a delay below 2 into 0 for good.
  Boot({}, 1);
  RunWholeShow("1");
  EXPECT_EQ(shared.delayCount, 0);
}

class Scheduler : public ShowFixture {};

TEST_F(Scheduler, AComesHalfAsOftenAsTheOthersAndYNever) {
  std::map<char, int> counts;
  const int draws = 60000;
  for (int i = 0; i < draws; ++i) ++counts[PhaseLetter(PickRandomPhase())];
  EXPECT_EQ(counts['Y'], 0);
  // r = round(Random * 25): 0 (A) and 25 half as likely as 1..24; 24 and 25 draw again.
  const double each = draws / 23.5;
  for (char l = 'B'; l <= 'X'; ++l) EXPECT_NEAR(counts[l], each, each * 0.06) << l;
  EXPECT_NEAR(counts['A'], each / 2, each * 0.04);
  EXPECT_EQ(EventsStartingWith("scheduler").size(), static_cast<std::size_t>(draws));
}

class PhaseContract : public ShowFixture {};

TEST_F(PhaseContract, ZDuringAHeldPhaseGoesToTheSchedulerAndLaterPhasesEndThere) {
  Boot({Key("@5:d"), Key("@300:z")}, 400);
  RunWholeShow();
  EXPECT_EQ(shared.holdPhase, 0);
  const auto events = Events();
  const auto z = std::find(events.begin(), events.end(), "key z");
  ASSERT_NE(z, events.end());
  EXPECT_NE(std::find(z, events.end(), "scheduler"), events.end());
}

class Farewell : public ShowFixture {};

// Esc at the k-th poll of the flashing frame leaves the delay halved k - 1 times.
TEST_F(Farewell, HalvesTheDelayEveryFlashTiesToEven) {
  struct Case {
    std::int16_t start;
    std::vector<std::int16_t> halvings;
  };
  const Case cases[] = {
      {3000, {3000, 1500, 750, 375, 188, 94, 47, 24, 12, 6, 3, 2, 1, 0, 0}},
      {-7, {-7, -4, -2, -1, 0, 0}},
  };
  for (const auto& c : cases) {
    for (std::size_t k = 0; k < c.halvings.size(); ++k) {
      Boot({KeyAtPoll(k + 1, "esc")});
      shared.delayCount = c.start;
      vurn::Farewell();
      EXPECT_EQ(shared.delayCount, c.halvings[k])
          << "start " << c.start << ", Esc at poll " << k + 1;
    }
  }
}

TEST_F(Farewell, RunsToExitZeroInTwoToThreeSeconds) {
  Boot({Key("@5:esc")});
  EXPECT_EQ(RunWholeShow(), std::optional<int>(0));
  const auto farewell = FirstLineWith(trace, " farewell");
  ASSERT_FALSE(farewell.empty());
  const ShowTime length = TimeOf(trace.back()) - TimeOf(farewell);
  EXPECT_GT(length, 2 * cost::kNanosPerSecond);
  EXPECT_LT(length, 3 * cost::kNanosPerSecond);
  EXPECT_EQ(Events().back(), "exit 0");
  // 11 tones, none of them for the Esc itself.
  EXPECT_EQ(EventsStartingWith("tone").size(), 11u);
  // A 2 by 2 white dot stays in the middle of where the frame was; the rest is black
  // but for the text rows above the collapsed frame.
  for (const Point p : {Point{163, 94}, Point{164, 94}, Point{163, 95}, Point{164, 95}}) {
    EXPECT_EQ(screen().At(p.x, p.y), 15);
  }
  EXPECT_EQ(screen().At(165, 95), 0);
  EXPECT_EQ(screen().At(162, 95), 0);
  for (int x = 0; x < 640; ++x) EXPECT_EQ(screen().At(x, 320), 0) << "lower wipe, x " << x;
}

TEST_F(Farewell, EscDuringTheFlashingFrameSkipsOnlyTheRest) {
  Boot({Key("@5:esc"), Key("@10:esc")});
  EXPECT_EQ(RunWholeShow(), std::optional<int>(0));
  EXPECT_EQ(machine().polls, 10u) << "the flashing stops at the second Esc";
  EXPECT_EQ(screen().At(163, 95), 15) << "the later steps still ran";
}

class Abandoning : public ShowFixture {};

// However many choices abandon routines, the stack stays as deep as it was.
TEST_F(Abandoning, StackDepthStaysBoundedOverManyKeyChoices) {
  const int runs[2] = {10, 2000};
  std::intptr_t lowest[2] = {INTPTR_MAX, INTPTR_MAX};
  for (int r = 0; r < 2; ++r) {
    std::vector<sim::ScriptedKey> keys;
    const char letters[] = {'a', 'b', 'c', 'd', 'z'};
    for (int i = 0; i < runs[r]; ++i) {
      keys.push_back(
          KeyAtPoll(static_cast<std::uint64_t>(10 + 3 * i), std::string(1, letters[i % 5])));
    }
    Boot(keys, static_cast<std::uint64_t>(10 + 3 * runs[r] + 50));
    // The time sink runs inside every service call: its frame's address marks the depth.
    host().SetTimeSink([&lowest, r](Machine&) {
      volatile char marker = 0;
      lowest[r] = std::min(lowest[r], reinterpret_cast<std::intptr_t>(&marker));
    });
    RunWholeShow("0");
    EXPECT_EQ(EventsStartingWith("key").size(), static_cast<std::size_t>(runs[r]));
  }
  // Stacks grow down: a deeper stack has a lower address. Piled-up frames of 2000
  // abandoned routines would take many kilobytes.
  EXPECT_LT(lowest[0] - lowest[1], 1024) << "the stack grew with the number of choices";
}

}  // namespace
}  // namespace vurn
