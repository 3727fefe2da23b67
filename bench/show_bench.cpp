// The show in the simulator, timed: how often the step routine goes round in each phase
// with no pacing delay (what the drawing itself costs on this machine), and how much show
// time passes per wall second at the default delay (how far ahead of the wall clock the
// simulator runs, which is what makes an hour of show a few seconds of test).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string>

#include "app/run_show.h"
#include "control/routine.h"
#include "control/shared_state.h"
#include "control/show.h"
#include "phases/phases.h"
#include "platform/model/machine.h"
#include "platform/sim/sim_host.h"

namespace {

using namespace vurn;

// A host that only counts: it stops the show once a number of polls has been made.
class CountingHost : public Host {
 public:
  void TimePassed(Machine&) override {}
  void BeforePoll(Machine&, std::uint64_t poll) override {
    if (poll > stopAfter) throw HostStop{0};
  }
  ShowTime WaitForKeyDown(Machine&, ShowTime until) override { return until; }

  std::uint64_t stopAfter = 0;
};

// One held phase at delay 0: every step is one StepCheck, so polls count steps.
void StepsPerSecond(benchmark::State& state, char letter) {
  constexpr std::uint64_t kStepsPerIteration = 20'000;
  CountingHost host;
  Machine machine(host, 0);
  ActiveMachine active(machine);
  ResetSharedState();
  shared.delayCount = 0;
  shared.holdPhase = 1;
  const Routine phase = PhaseRoutine(letter);
  for (auto _ : state) {
    host.stopAfter = machine.polls + kStepsPerIteration;
    try {
      for (;;) Run(ThePhases(), phase);  // the phase contract: held, it starts over at its end
    } catch (const HostStop&) {}
  }
  const double steps = static_cast<double>(machine.polls);
  state.counters["steps_per_s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
  // Show time each step takes, on the show clock (the cost model), for comparison.
  state.counters["show_us_per_step"] =
      static_cast<double>(machine.clock.Now()) / 1000.0 / (steps > 0 ? steps : 1);
}

// The whole show from its title, no key, default delay, ten minutes of show time.
void ShowSecondsPerWallSecond(benchmark::State& state) {
  constexpr double kShowSeconds = 600;
  for (auto _ : state) {
    sim::SimHost host({}, std::nullopt,
                      static_cast<ShowTime>(kShowSeconds * cost::kNanosPerSecond));
    Machine machine(host, 0);
    app::RunShowOn(machine, {});
    benchmark::DoNotOptimize(machine.clock.Now());
  }
  state.counters["show_s_per_wall_s"] = benchmark::Counter(
      kShowSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

int main(int argc, char** argv) {
  for (char letter = 'a'; letter <= 'y'; ++letter) {
    benchmark::RegisterBenchmark((std::string("StepsPerSecond/") + letter).c_str(), StepsPerSecond,
                                 letter)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("ShowSecondsPerWallSecond", ShowSecondsPerWallSecond)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(3.0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
