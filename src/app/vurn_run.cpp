#include "app/vurn_run.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/command_line.h"
#include "app/run_show.h"
#include "app/trace_file.h"
#include "platform/model/machine.h"
#include "platform/os/stop_signals.h"
#include "platform/sdl/desktop.h"

namespace vurn::app {
namespace {

// Which displays were tried, for the error when none of them opens.
std::string DisplaysTried() {
  std::string tried;
  for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    tried += (tried.empty() ? "" : " and ") + std::string(name) + " " + Quoted(value);
  }
  return tried.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : "tried " + tried;
}

}  // namespace

int RunVurn(const VurnOptions& options, std::string& error, RunWatch watch) {
  // SIGINT, SIGTERM and SIGHUP end the show at its next step with 128 plus the signal;
  // until it runs, at once: a start-up can hang (the desktop's libraries on a
  // session bus that never answers, a trace FIFO nobody reads) and must not outlast a stop asked for.
  os::CatchStopSignals();
  std::optional<os::EndAtOnce> starting(std::in_place);
  TraceFile trace;
  // A restart's trace goes on after the one before.
  if (!options.traceFile.empty() && !trace.Open(options.traceFile, watch.again, error)) return 1;

  std::string why;
  const std::unique_ptr<sdl::Desktop> desktop = sdl::Desktop::Open(why);
  if (!desktop) {
    error = "cannot open a display (" + DisplaysTried() + "): " + why;
    return 1;
  }
  if (options.listDisplays) return PrintOut(desktop->DescribeDisplays(), error) ? 0 : 1;
  if (!desktop->Show(
          {options.windowed, options.display, options.mute, options.volume, options.pointer},
          error))
    return 1;
  starting.reset();
  // The show is there: only now does a trace from empty lose what it held.
  if (!trace.Begin(error)) return 1;
  Host& host = desktop->TheHost();
  // Flushed line by line: the trace is for watching the show as it runs. A trace that
  // cannot be written (a full disk) is said at once and in the status at the end, but
  // the show goes on: a log must not end a child's session.
  bool traceFailureSaid = false;
  if (trace.IsOpen()) {
    host.SetTraceSink([&trace, &traceFailureSaid, sink = trace.Sink(true)](std::string_view line) {
      sink(line);
      if (traceFailureSaid) return;
      if (const std::string failure = trace.Failure(); !failure.empty()) {
        std::fprintf(stderr, "vurn: %s\n", failure.c_str());
        traceFailureSaid = true;
      }
    });
  }
  desktop->ReportLockTo(watch.lockFd);
  Machine machine(host, sdl::Desktop::TimeOfDay());
  machine.Trace("video " + desktop->VideoDriver());
  int status = RunShowOn(machine, {options.tail, options.kidSecure}).status;
  std::string traceError;
  if (!trace.Finish(traceError)) {
    if (!traceFailureSaid) error = traceError;
    if (status == 0) status = 1;
  }
  return status;
}

}  // namespace vurn::app
