// The simulator's host: a signal ends a run at its next step, with 128 plus the signal.
#include <gtest/gtest.h>

#include <csignal>

#include "app/run_show.h"
#include "platform/model/machine.h"
#include "platform/sim/sim_host.h"

namespace vurn::sim {
namespace {

TEST(SimHost, ASignalEndsTheRunAtItsNextStepWithItsStatus) {
  const struct Case {
    int signal, status;
  } cases[] = {
      {SIGINT, 130},
      {SIGTERM, 143},
#ifdef SIGHUP  // not on Windows
      {SIGHUP, 129},
#endif
  };
  for (const Case& c : cases) {
    // The run would go on for an hour; the signal comes one second in, as a handler
    // would set it, from outside the show.
    SimHost host({}, std::nullopt, 3600 * cost::kNanosPerSecond);
    volatile std::sig_atomic_t signal = 0;
    host.StopOnSignal(&signal);
    host.SetTimeSink([&](Machine& m) {
      if (m.clock.Now() >= cost::kNanosPerSecond) signal = c.signal;
    });
    Machine machine(host, 0);
    const app::ShowOutcome outcome = app::RunShowOn(machine, {});
    EXPECT_EQ(outcome.status, c.status) << c.signal;
    EXPECT_TRUE(outcome.hostStopped);
    EXPECT_LT(machine.clock.Now(), cost::kNanosPerSecond * 11 / 10) << "stopped at once";
  }
}

}  // namespace
}  // namespace vurn::sim
