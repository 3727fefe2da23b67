// The small parent process that watches the show. It must exist before the lock starts
// (Space may come at any time), so the real program always runs its show in a child;
// the child tells the parent each change of its lock (platform/os/show_child.h), and
// the parent starts a show that ended while locked again, locked (restart_policy.h).
// One loop for every system: only the child process itself differs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/os/show_child.h"
#include "platform/sdl/parent_watcher.h"

namespace vurn::app {

// Runs `show` in a child process and returns the status the program should end with.
// `show(locked, lockFd, again)` starts the show (locked: in Kid-Secure mode from the
// start; again: it is a restart) and returns its exit status; it writes its lock changes
// to lockFd. A stop signal sent to the parent reaches the show and ends it for good.
// `openWatchers` makes, in the parent only, those who hear of each change of the lock
// and of each restart (parent_watcher.h).
//
// On Windows the child is the program started again with the same command line:
// RunRestarting returns there the status of `show`, run in that child, and makes no
// watchers.
using WatcherFactory = std::function<std::vector<std::unique_ptr<sdl::ParentWatcher>>()>;
int RunRestarting(bool startLocked, const os::ShowFunction& show,
                  const WatcherFactory& openWatchers);

// What the loop needs of the system, given by RunRestarting, and by the tests.
struct RestartSystem {
  std::function<std::unique_ptr<os::ShowChild>(bool locked, bool again, os::StartFailure&)>
      start;
  std::function<std::int64_t()> nowNanos;     // monotonic
  std::function<void(std::int64_t)> sleepNanos;  // may return early on a stop signal
  std::function<bool()> stopAsked;
};

// The loop itself: start, watch the reports, decide, and again.
int RunRestartLoop(bool startLocked, const RestartSystem& system,
                   std::span<sdl::ParentWatcher* const> watchers);

}  // namespace vurn::app
