// The services as the show sees them, on a simulated machine: tones and their waiting
// rule, the key queue, SleepSeconds, the clock, drawing with real coordinates.
#include <gtest/gtest.h>

#include "platform/model/cost_model.h"
#include "platform/model/tone_timeline.h"
#include "platform/services.h"
#include "show_fixture.h"

namespace vurn {
namespace {

using testing::Key;
using testing::ShowFixture;

TEST(ToneUnits, FromTicks) {
  const struct {
    float ticks;
    int units;
  } cases[] = {{0.13f, 4}, {0.14f, 4}, {0.26f, 9}, {1.0f, 33}, {0.0f, 0}, {0.5f, 16}};
  for (const auto& c : cases) EXPECT_EQ(ToneUnitsFor(c.ticks), c.units) << c.ticks;
}

class Services : public ShowFixture {};

TEST_F(Services, ThreeTonesReturnAfterAboutTwoToneLengths) {
  for (int i = 0; i < 3; ++i) PlayTone(1000, 0.26f);
  const ShowTime unit = cost::ToneUnits(1);
  ASSERT_EQ(tones.size(), 3u);
  // Back to back, each 9 units long.
  EXPECT_EQ(tones[0].start, 0);
  EXPECT_EQ(tones[1].start, tones[0].End());
  EXPECT_EQ(tones[2].start, tones[1].End());
  // The third call waited until less than 2 units of the second tone remained.
  const ShowTime now = machine().clock.Now();
  EXPECT_GT(now, tones[1].End() - 2 * unit);
  EXPECT_LE(now, tones[1].End() - 2 * unit + 1);
  // Then the caller goes on while the third one sounds.
  EXPECT_LT(now, tones[2].start);
  EXPECT_EQ(EventsStartingWith("tone"),
            (std::vector<std::string>{"tone 1000 9", "tone 1000 9", "tone 1000 9"}));
}

TEST_F(Services, ToneAfterSilenceStartsNow) {
  PlayTone(500, 0.13f);
  BusyWait(100000);  // 0.1 s: the tone is long over
  PlayTone(600, 0.13f);
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[1].start, machine().clock.Now());
}

TEST_F(Services, KeyQueueHoldsFifteenKeysAndDropsTheRest) {
  for (int i = 0; i < 20; ++i) machine().keys.Push(std::string(1, static_cast<char>('a' + i)));
  std::string got;
  for (std::string k = PollKey(); !k.empty(); k = PollKey()) got += k;
  EXPECT_EQ(got, "abcdefghijklmno");
  EXPECT_EQ(PollKey(), "");
}

TEST_F(Services, SleepSecondsLastsEighteenTicksPerSecondPlusAFifth) {
  struct Case {
    int seconds;
    double ticks;
  };
  for (const Case c : {Case{1, 18}, Case{2, 36}, Case{3, 55}, Case{5, 91}, Case{0, 0}}) {
    Boot();
    SleepSeconds(c.seconds);
    EXPECT_EQ(machine().clock.Now(), cost::Ticks(c.ticks)) << c.seconds;
  }
}

TEST_F(Services, KeyDownEndsSleepAndStaysQueued) {
  Boot({Key("0.3:x")});
  SleepSeconds(1);
  EXPECT_EQ(machine().clock.Now(), 300'000'000);
  EXPECT_EQ(PollKey(), "x");
}

TEST_F(Services, ModifierDownEndsSleepWithoutAKeyText) {
  Boot({Key("0.25:shift")});
  SleepSeconds(1);
  EXPECT_EQ(machine().clock.Now(), 250'000'000);
  EXPECT_EQ(PollKey(), "");
}

TEST_F(Services, KeyPressedBeforeTheSleepDoesNotEndIt) {
  Boot({Key("0.001:x")});
  BusyWait(2000);  // 2 ms: the key is down and queued
  SleepSeconds(1);
  EXPECT_EQ(machine().clock.Now(), 2'000'000 + cost::Ticks(18));
  EXPECT_EQ(PollKey(), "x");
}

TEST_F(Services, ClockSecondsCountsFromTheStartTimeToTheHundredth) {
  Boot({}, std::nullopt, std::nullopt, 43200.0);
  EXPECT_FLOAT_EQ(ClockSeconds(), 43200.0f);
  BusyWait(1'234'567);  // 1.234567 s
  EXPECT_FLOAT_EQ(ClockSeconds(), 43201.23f);
  Boot({}, std::nullopt, std::nullopt, 86399.99);
  BusyWait(20'000);
  EXPECT_FLOAT_EQ(ClockSeconds(), 0.01f);  // past midnight it starts again
}

TEST_F(Services, RealCoordinatesRoundTiesToEven) {
  SetScreenMode(kMode13h);
  SetPixel(2.5f, 3.5f, 9);    // (2, 4)
  SetPixel(10.49f, 0.5f, 8);  // (10, 0)
  EXPECT_EQ(screen().At(2, 4), 9);
  EXPECT_EQ(screen().At(10, 0), 8);
  EXPECT_EQ(screen().CurrentPoint(), (Point{10, 0}));
}

TEST_F(Services, DrawingFromTheCurrentPoint) {
  SetScreenMode(kMode13h);
  DrawLine(20, 100, 7);  // from the centre (160, 100)
  EXPECT_EQ(screen().At(20, 100), 7);
  EXPECT_EQ(screen().At(160, 100), 7);
  DrawBox(20, 110, 5);  // from (20, 100)
  EXPECT_EQ(screen().At(20, 110), 5);
  EXPECT_EQ(screen().CurrentPoint(), (Point{20, 110}));
}

TEST_F(Services, PrintedNumbersHaveABlankOrSignBeforeAndABlankAfter) {
  // The text " 3000 " has a blank on each side: columns 1 and 6 stay black, 2..5 have ink.
  struct Case {
    std::int16_t n;
    std::string inkPattern;  // per column: '#' some ink, '.' none
  };
  for (const Case& c : {Case{3000, ".####."}, Case{-7, "##."}, Case{0, ".#."}}) {
    Boot();
    SetScreenMode(kMode12h);
    PrintNumberLine(c.n);
    std::string pattern;
    for (std::size_t col = 0; col < c.inkPattern.size(); ++col) {
      bool ink = false;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) ink |= screen().At(static_cast<int>(col) * 8 + x, y) == 15;
      pattern += ink ? '#' : '.';
    }
    EXPECT_EQ(pattern, c.inkPattern) << c.n;
    EXPECT_EQ(screen().CursorRow(), 2);
    EXPECT_EQ(screen().CursorColumn(), 1);
  }
}

TEST_F(Services, ModeChangesAndReseedsAreTraced) {
  Boot({}, std::nullopt, std::nullopt, 12345.67);
  SetScreenMode(kMode12h);
  SetScreenMode(kMode12h);
  SetScreenMode(kMode13h);
  Reseed(ClockSeconds());
  EXPECT_EQ(Events(), (std::vector<std::string>{"mode 12", "mode 13", "reseed 12345.67"}));
}

}  // namespace
}  // namespace vurn
