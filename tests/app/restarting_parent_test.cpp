// The watching parent's loop, on children of the test's own making: what it does after
// each kind of end, how it tries a start again, and what its watchers hear.
#include "app/restarting_parent.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <variant>
#include <string>
#include <vector>

#include "app/restart_policy.h"

namespace vurn::app {
namespace {

constexpr std::int64_t kSecondNanos = 1'000'000'000;
constexpr int kSegv = 11;

// One child as the script has it: what it reports, then how it ends.
struct ChildRun {
  std::string reports;
  os::ChildEnd end;
};
// A start that fails instead.
struct Failure {
  bool transient;
};

class FakeChild : public os::ShowChild {
 public:
  explicit FakeChild(ChildRun run) : run_(std::move(run)) {}
  bool Wait(std::int64_t, std::string& reports) override {
    // The reports come one wait at a time, as they would from a real child.
    if (next_ < run_.reports.size()) {
      reports += run_.reports[next_++];
      return false;
    }
    return true;
  }
  os::ChildEnd End() const override { return run_.end; }

 private:
  ChildRun run_;
  std::size_t next_ = 0;
};

// The system the loop sees: children from a script, a clock that only sleeps move.
struct Script {
  std::deque<std::variant<ChildRun, Failure>> starts;
  std::vector<std::string> started;  // "locked again" of each start tried: "10", "11", ...
  std::int64_t nowNanos = 0;
  std::int64_t sleptNanos = 0;
  bool stopAsked = false;

  RestartSystem System() {
    return {[this](bool locked, bool again, os::StartFailure& failure)
                -> std::unique_ptr<os::ShowChild> {
              started.push_back(std::string(locked ? "1" : "0") + (again ? "1" : "0"));
              if (starts.empty()) {
                ADD_FAILURE() << "a start the script does not have";
                failure = {"cannot start the show: out of script", false};
                return nullptr;
              }
              auto next = starts.front();
              starts.pop_front();
              if (auto* f = std::get_if<Failure>(&next)) {
                failure = {"cannot start the show: Resource temporarily unavailable",
                           f->transient};
                return nullptr;
              }
              return std::make_unique<FakeChild>(std::get<ChildRun>(next));
            },
            [this] { return nowNanos; },
            [this](std::int64_t nanos) {
              nowNanos += nanos;
              sleptNanos += nanos;
            },
            [this] { return stopAsked; }};
  }
};

// Writes down what it hears.
class Ears : public sdl::ParentWatcher {
 public:
  void ChildStarted(bool locked, bool again) override {
    heard += std::string(again ? "again" : "started") + (locked ? "(locked) " : " ");
  }
  void Locked() override { heard += "locked "; }
  void Unlocked() override { heard += "unlocked "; }
  void Restarting() override { heard += "restarting "; }
  void Exiting() override { heard += "exiting"; }
  std::string heard;
};

os::ChildEnd Crash() { return {true, kSegv, true}; }
os::ChildEnd Status(int code) { return {false, code, false}; }
// Windows: an access violation, whose code is the status.
os::ChildEnd WindowsCrash() { return {false, static_cast<int>(0xC0000005u), true}; }

TEST(RestartingParent, WhatComesAfterEachEnd) {
  struct Case {
    const char* what;
    bool startLocked;
    std::vector<ChildRun> runs;  // the last one's end is the parent's
    int status;
    std::vector<std::string> started;
  } const cases[] = {
      {"the farewell", false, {{"", Status(0)}}, 0, {"00"}},
      {"a crash in normal mode", false, {{"", Crash()}}, 128 + kSegv, {"00"}},
      {"a crash after the three Esc", false, {{"10", Crash()}}, 128 + kSegv, {"00"}},
      {"a crash while locked by Space", false, {{"1", Crash()}, {"1", Status(0)}}, 0,
       {"00", "11"}},
      {"a crash before the first report, started locked", true,
       {{"", Crash()}, {"1", Status(0)}}, 0, {"10", "11"}},
      {"a Windows crash before the first report, started locked", true,
       {{"", WindowsCrash()}, {"1", Status(0)}}, 0, {"10", "11"}},
      {"a status before the first report, started locked: no display, no restart", true,
       {{"", Status(1)}}, 1, {"10"}},
      {"the X connection lost while locked", true, {{"1", Status(1)}, {"1", Status(0)}}, 0,
       {"10", "11"}},
      {"the show's own answer to SIGTERM while locked", true, {{"1", Status(143)}}, 143,
       {"10"}},
  };
  for (const Case& c : cases) {
    Script script;
    for (const ChildRun& r : c.runs) script.starts.push_back(r);
    EXPECT_EQ(RunRestartLoop(c.startLocked, script.System(), {}), c.status) << c.what;
    EXPECT_EQ(script.started, c.started) << c.what;
  }
}

TEST(RestartingParent, GivesUpOnTheSixthCrashWithinAMinute) {
  Script script;
  for (int i = 0; i <= RestartPolicy::kMaxRestarts; ++i) script.starts.push_back(ChildRun{"1", Crash()});
  EXPECT_EQ(RunRestartLoop(true, script.System(), {}), 1);
  EXPECT_EQ(script.started.size(), RestartPolicy::kMaxRestarts + 1u);
}

TEST(RestartingParent, AStopAskedForEndsItWithTheShowsStatus) {
  Script script;
  script.stopAsked = true;
  script.starts.push_back(ChildRun{"1", Crash()});
  EXPECT_EQ(RunRestartLoop(true, script.System(), {}), 128 + kSegv);
  EXPECT_EQ(script.started.size(), 1u);
}

TEST(RestartingParent, AStartThatFailsForNowIsTriedAgainLocked) {
  Script script;
  script.starts = {ChildRun{"1", Crash()}, Failure{true}, Failure{true}, Failure{true},
                   ChildRun{"1", Status(0)}};
  Ears ears;
  sdl::ParentWatcher* const watchers[] = {&ears};
  EXPECT_EQ(RunRestartLoop(true, script.System(), watchers), 0);
  EXPECT_EQ(script.started, (std::vector<std::string>{"10", "11", "11", "11", "11"}));
  // 10, 20 and 40 ms between the tries.
  EXPECT_EQ(script.sleptNanos, 70'000'000);
  // The parent held on all along: no exit between the crash and the new show.
  EXPECT_EQ(ears.heard, "started(locked) locked restarting again(locked) locked exiting");
}

TEST(RestartingParent, StartsThatKeepFailingEndItAfterAMinuteOfTries) {
  Script script;
  script.starts.push_back(ChildRun{"1", Crash()});
  for (int i = 0; i < 200; ++i) script.starts.push_back(Failure{true});
  EXPECT_EQ(RunRestartLoop(true, script.System(), {}), 1);
  EXPECT_GE(script.nowNanos, RestartPolicy::kPeriodNanos);
  EXPECT_LT(script.nowNanos, RestartPolicy::kPeriodNanos + 2 * kSecondNanos);
  EXPECT_LT(script.started.size(), 200u);  // a second apart at most, not a busy loop
  EXPECT_GT(script.started.size(), 60u);
}

TEST(RestartingParent, AFailureForGoodIsNotTriedAgain) {
  Script script;
  script.starts = {Failure{false}};
  EXPECT_EQ(RunRestartLoop(false, script.System(), {}), 1);
  EXPECT_EQ(script.started.size(), 1u);
  EXPECT_EQ(script.sleptNanos, 0);
}

TEST(RestartingParent, WatchersHearEachChangeOnceInOrder) {
  struct Case {
    const char* what;
    bool startLocked;
    std::vector<ChildRun> runs;
    const char* heard;
  } const cases[] = {
      {"locked by Space, the three Esc, the farewell", false, {{"10", Status(0)}},
       "started locked unlocked exiting"},
      {"a report repeated is no change", false, {{"1110", Status(0)}},
       "started locked unlocked exiting"},
      {"a crash while locked, and the new show locks again", true,
       {{"1", Crash()}, {"1", Status(130)}},
       "started(locked) locked restarting again(locked) locked exiting"},
      {"a crash in normal mode", false, {{"", Crash()}}, "started exiting"},
  };
  for (const Case& c : cases) {
    Script script;
    for (const ChildRun& r : c.runs) script.starts.push_back(r);
    Ears first, second;
    sdl::ParentWatcher* const watchers[] = {&first, &second};
    RunRestartLoop(c.startLocked, script.System(), watchers);
    EXPECT_EQ(first.heard, c.heard) << c.what;
    EXPECT_EQ(second.heard, c.heard) << c.what;
  }
}

}  // namespace
}  // namespace vurn::app
