// A fresh simulated machine per test, with helpers to run the show or a single routine
// and to watch what it did.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "control/routine.h"
#include "control/shared_state.h"
#include "control/show.h"
#include "phases/phases.h"
#include "platform/model/cost_model.h"
#include "platform/model/host.h"
#include "platform/model/key_text.h"
#include "platform/model/machine.h"
#include "platform/services.h"
#include "platform/sim/sim_host.h"

namespace vurn::testing {

// Builds a scripted key from the simulator's own syntax ("@5:a", "1.5:esc"), as vurn-sim
// --key reads it. The tests give it well formed; the programs' command line
// (app/sim_options) is what checks a given one, and has its own tests.
inline sim::ScriptedKey Key(const std::string& given) {
  const std::size_t colon = given.find(':');
  const std::string when = given.substr(0, colon);
  sim::ScriptedKey key;
  if (when.starts_with('@')) {
    key.atPoll = true;
    key.poll = std::stoull(when.substr(1));
  } else {
    key.time = static_cast<ShowTime>(std::llround(std::stod(when) * cost::kNanosPerSecond));
  }
  const std::optional<std::string> text = KeyTextFromName(given.substr(colon + 1));
  EXPECT_TRUE(text.has_value()) << "no key named so: " << given;
  key.text = sim::ScriptedText(text.value_or(""));
  return key;
}

// The same for a key waiting at keyboard poll number `poll`: "@<poll>:<key>". Built by
// appending, because GCC 12 at -O3 warns falsely (-Wrestrict) about "@" + std::string.
inline sim::ScriptedKey KeyAtPoll(std::uint64_t poll, const std::string& key) {
  std::string given = "@";
  given += std::to_string(poll);
  given += ':';
  given += key;
  return Key(given);
}

class ShowFixture : public ::testing::Test {
 protected:
  // (Re)builds the machine with these scripted keys and stop rules.
  void Boot(std::vector<sim::ScriptedKey> keys = {},
            std::optional<std::uint64_t> stopBeforePoll = std::nullopt,
            std::optional<ShowTime> stopAt = std::nullopt, double clock = 0) {
    active_.reset();
    machine_.reset();
    host_.emplace(std::move(keys), stopBeforePoll, stopAt);
    host_->SetTraceSink([this](std::string_view line) { trace.emplace_back(line); });
    host_->SetToneSink([this](const Tone& t) { tones.push_back(t); });
    machine_.emplace(*host_, clock);
    active_.emplace(*machine_);
    ResetSharedState();
    trace.clear();
    tones.clear();
  }

  void SetUp() override { Boot(); }

  // A fresh machine stopping before poll stopBefore + 1, in `mode` with the screen filled
  // in `fill` (so what a phase leaves alone shows), and the random source at `state`.
  void BootFilled(std::uint32_t state, std::optional<std::uint64_t> stopBefore, int mode,
                  int fill) {
    Boot({}, stopBefore);
    SetScreenMode(mode);
    FillBox(0, 0, screen().Width() - 1, screen().Height() - 1, fill);
    machine_->random.SetState(state);
    trace.clear();
  }

  // The colour of row y from column x0 to the right edge, or of column x, or -1 when it
  // is not all one colour.
  int RowColour(int y, int x0 = 0) {
    const int c = screen().At(x0, y);
    for (int x = x0; x < screen().Width(); ++x) {
      if (screen().At(x, y) != c) return -1;
    }
    return c;
  }
  int ColumnColour(int x) {
    const int c = screen().At(x, 0);
    for (int y = 0; y < screen().Height(); ++y) {
      if (screen().At(x, y) != c) return -1;
    }
    return c;
  }

  Machine& machine() { return *machine_; }
  sim::SimHost& host() { return *host_; }
  Screen& screen() { return machine_->screen; }

  // Runs the whole show until it exits or the host stops it; returns the exit status,
  // or nothing when the host stopped it.
  std::optional<int> RunWholeShow(const std::string& tail = "") {
    const ActiveMachine active(*machine_);
    try {
      return RunShow(ThePhases(), tail);
    } catch (const HostStop&) { return std::nullopt; }
  }

  // Runs one routine from its beginning: what it returned, or where a key choice sent
  // it (Transfer), or nothing when the host stopped it.
  struct Outcome {
    enum class How { Returned, Transferred, Stopped } how;
    Routine next = Routine::Exit;
  };
  Outcome RunOnce(Routine r) {
    try {
      return {Outcome::How::Returned, vurn::Run(vurn::ThePhases(), r)};
    } catch (const Transfer& t) {
      return {Outcome::How::Transferred, t.next};
    } catch (const HostStop&) { return {Outcome::How::Stopped, Routine::Exit}; }
  }

  // Trace lines without their "<poll> <seconds> " prefix.
  std::vector<std::string> Events() const {
    std::vector<std::string> out;
    for (const auto& line : trace) {
      const auto a = line.find(' ');
      const auto b = line.find(' ', a + 1);
      out.push_back(line.substr(b + 1));
    }
    return out;
  }
  std::vector<std::string> EventsStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& e : Events()) {
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    }
    return out;
  }

  std::vector<std::string> trace;
  std::vector<Tone> tones;

 private:
  std::optional<sim::SimHost> host_;
  std::optional<Machine> machine_;
  std::optional<ActiveMachine> active_;
};

}  // namespace vurn::testing

namespace vurn {
namespace {

// Table rows with a name print as it when a case fails, instead of as their bytes. (In
// the test file's own unnamed namespace, where argument-dependent lookup finds it.)
template <typename Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

}  // namespace
}  // namespace vurn
