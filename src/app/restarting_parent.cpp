#include "app/restarting_parent.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/restart_policy.h"
#include "platform/os/clocks.h"
#include "platform/os/stop_signals.h"

namespace vurn::app {
namespace {

// The parent looks at the child at least this often, whether it reported or not.
constexpr std::int64_t kLongestWaitNanos = 1'000'000'000;
// A wait before another start is cut into steps this long, to see a stop soon.
constexpr std::int64_t kSleepStepNanos = 20'000'000;

std::string Described(const os::ChildEnd& end) {
  char text[40];
  if (end.bySignal) {
    std::snprintf(text, sizeof text, "signal %d", end.code);
  } else if (end.crashed) {
    std::snprintf(text, sizeof text, "status 0x%08X", static_cast<unsigned>(end.code));
  } else {
    std::snprintf(text, sizeof text, "status %d", end.code);
  }
  return text;
}

void Tell(std::span<sdl::ParentWatcher* const> watchers, void (sdl::ParentWatcher::*event)()) {
  for (sdl::ParentWatcher* w : watchers) (w->*event)();
}

// The show's lock as its reports give it: the last report is its state. Each change is
// told to the watchers as it comes.
struct LockReports {
  bool locked;           // the show's last word, or how it started
  bool heard = false;    // it reported at least once, so it got as far as running
  bool taken = false;    // this child has reported its lock taken and not given back

  void Read(const std::string& bytes, std::span<sdl::ParentWatcher* const> watchers) {
    if (!bytes.empty()) heard = true;
    for (const char b : bytes) {
      if (b == '1') locked = true;
      if (b == '0') locked = false;
      if (locked != taken) {
        taken = locked;
        Tell(watchers, taken ? &sdl::ParentWatcher::Locked : &sdl::ParentWatcher::Unlocked);
      }
    }
  }
};

// Starts a child, trying a failure that is only for now again within the policy's
// period. Null (the line said) when none could be started.
std::unique_ptr<os::ShowChild> StartChild(bool locked, bool again, const RestartSystem& system) {
  int failures = 0;
  std::int64_t firstNanos = 0;
  for (;;) {
    os::StartFailure failure;
    if (auto child = system.start(locked, again, failure)) {
      if (failures > 0) std::fprintf(stderr, "vurn: the show started after %d tries\n", failures + 1);
      return child;
    }
    const std::int64_t now = system.nowNanos();
    if (failures++ == 0) firstNanos = now;
    const auto wait = failure.transient && !system.stopAsked()
                          ? RestartPolicy::RetryAfterNanos(failures, firstNanos, now)
                          : std::nullopt;
    if (!wait) {
      std::fprintf(stderr, "vurn: %s%s\n", failure.error.c_str(),
                   failure.transient && failures > 1 ? " (tried for a minute)" : "");
      return nullptr;
    }
    if (failures == 1) std::fprintf(stderr, "vurn: %s; trying again\n", failure.error.c_str());
    system.sleepNanos(*wait);
  }
}

}  // namespace

int RunRestartLoop(bool startLocked, const RestartSystem& system,
                   std::span<sdl::ParentWatcher* const> watchers) {
  RestartPolicy policy;
  bool locked = startLocked;
  for (bool again = false;; again = true) {
    const std::unique_ptr<os::ShowChild> child = StartChild(locked, again, system);
    if (!child) {
      Tell(watchers, &sdl::ParentWatcher::Exiting);
      return 1;
    }
    for (sdl::ParentWatcher* w : watchers) w->ChildStarted(locked, again);
    LockReports reports{locked};
    std::string bytes;
    for (bool ended = false; !ended;) {
      bytes.clear();
      ended = child->Wait(kLongestWaitNanos, bytes);
      reports.Read(bytes, watchers);
    }
    locked = reports.locked;

    const os::ChildEnd end = child->End();
    // A show that failed with a status before it ever reported (no display, a trace file
    // it cannot write) never locked anything: starting it again would only print the
    // same error six times. A crash counts whenever it comes.
    const bool wasLocked = locked && (reports.heard || end.crashed);
    const RestartPolicy::Decision d =
        policy.OnEnd({end.bySignal, end.code}, wasLocked, system.stopAsked(), system.nowNanos());
    switch (d.action) {
      case RestartPolicy::Action::Exit:
        Tell(watchers, &sdl::ParentWatcher::Exiting);
        return d.status;
      case RestartPolicy::Action::GiveUp:
        std::fprintf(
            stderr,
            "vurn: the locked show stopped %d times within a minute; not starting it again\n",
            RestartPolicy::kMaxRestarts + 1);
        Tell(watchers, &sdl::ParentWatcher::Exiting);
        return d.status;
      case RestartPolicy::Action::Restart:
        std::fprintf(stderr, "vurn: the locked show stopped (%s); starting it again, locked\n",
                     Described(end).c_str());
        Tell(watchers, &sdl::ParentWatcher::Restarting);
        locked = true;
        break;
    }
  }
}

int RunRestarting(bool startLocked, const os::ShowFunction& show,
                  const WatcherFactory& openWatchers) {
  if (const auto status = os::RunAsShowChild(show)) return *status;
  os::PassStopSignalsToShow();
  // Made here, before any child and before the parent has a thread.
  const std::vector<std::unique_ptr<sdl::ParentWatcher>> owned = openWatchers();
  std::vector<sdl::ParentWatcher*> watchers;
  for (const auto& w : owned) watchers.push_back(w.get());
  const RestartSystem system{
      [&show](bool locked, bool again, os::StartFailure& failure) {
        return os::StartShowChild(locked, again, show, failure);
      },
      os::MonotonicNanos,
      [](std::int64_t nanos) {
        for (; nanos > 0 && os::StopSignal() == 0; nanos -= kSleepStepNanos)
          std::this_thread::sleep_for(std::chrono::nanoseconds(std::min(nanos, kSleepStepNanos)));
      },
      [] { return os::StopSignal() != 0; },
  };
  return RunRestartLoop(startLocked, system, watchers);
}

}  // namespace vurn::app
