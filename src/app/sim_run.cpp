#include "app/sim_run.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "app/cannot_write.h"
#include "app/output_file.h"
#include "app/run_show.h"
#include "app/trace_file.h"
#include "platform/model/machine.h"
#include "platform/os/stop_signals.h"
#include "platform/sim/gif_writer.h"
#include "platform/sim/picture_files.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/wav_file.h"

namespace vurn::app {

using namespace vurn::sim;

namespace {

// SIGINT, SIGTERM and SIGHUP end the run through the host's stop, as a stop rule would:
// the trace is written out and the files not yet whole are removed. Where the run could
// wait for ever instead (a FIFO nobody opens, a pipe nobody reads), they end it at once.
bool Signalled() { return os::StopSignal() != 0; }
int SignalStatus() { return os::StopStatus(); }

}  // namespace

int RunSimulation(SimOptions options, std::string& error) {
  // Two outputs in one file would spoil each other: refused as a bad command line is.
  error = SharedOutput({{"--trace", options.traceFile},
                        {"--gif", options.gifFile},
                        {"--png", options.pngFile},
                        {"--dump", options.dumpFile},
                        {"--wav", options.wavFile}});
  if (!error.empty()) return 2;
  os::CatchStopSignals();
  // Every file is made ready before the run, so that a long run cannot end in a file that
  // could never have been written; the trace keeps what it held until the run starts.
  // Nothing is written yet: a stop signal ends it all at once.
  std::optional<os::EndAtOnce> preparing(std::in_place);
  WholeFile gifFile, pngFile, dumpFile, wavFile;
  const std::array<std::pair<WholeFile*, const std::string*>, 4> wholeFiles{{
      {&gifFile, &options.gifFile},
      {&pngFile, &options.pngFile},
      {&dumpFile, &options.dumpFile},
      {&wavFile, &options.wavFile},
  }};
  for (const auto& [file, path] : wholeFiles) {
    if (!path->empty() && !file->Open(*path, error)) return 1;
  }
  TraceFile trace;
  if (!options.traceFile.empty() && !trace.Open(options.traceFile, false, error)) return 1;

  // The GIF is opened before anything else is set up: the last output that can fail
  // before the run (too few file descriptors) fails before the run is made.
  GifWriter gif;
  if (gifFile.IsOpen() && !gif.Open(gifFile.WritePath(), options.gifFps, error)) {
    error = CannotWrite(options.gifFile, error);
    return 1;
  }

  SimHost host(std::move(options.keys), options.polls, options.seconds);
  host.StopOnSignal(os::StopSignalFlag());
  if (trace.IsOpen()) host.SetTraceSink(trace.Sink(false));
  // A stop at --seconds may come a little after that time; the GIF ends at it exactly.
  const ShowTime gifEnd = options.seconds.value_or(std::numeric_limits<ShowTime>::max());
  if (gifFile.IsOpen()) {
    // A GIF that goes to a pipe or a FIFO is written as the run goes, and may wait on
    // its reader: there a stop signal cannot wait for the next step.
    host.SetTimeSink([&, direct = gifFile.WrittenDirectly()](Machine& m) {
      std::optional<os::EndAtOnce> atOnce;
      if (direct) atOnce.emplace();
      gif.CatchUp(m.screen, std::min(m.clock.Now(), gifEnd));
    });
  }
  preparing.reset();
  std::vector<Tone> tones;
  if (wavFile.IsOpen()) host.SetToneSink([&](const Tone& t) { tones.push_back(t); });

  Machine machine(host, options.clockSeconds);
  if (!trace.Begin(error)) return 1;
  const int status = RunShowOn(machine, {options.tail, options.kidSecure}).status;
  // The trace is a log: written out whatever ends the run. The other files are put in
  // place only when the run ended as it should and every one of them is whole.
  const bool traced = trace.Finish(error);
  if (Signalled()) return SignalStatus();
  if (!traced) return 1;
  // Only whole files from here on, each into its temporary file or straight into a pipe:
  // a stop signal ends the run at once, and no name changes.
  const os::EndAtOnce writing;
  if (gifFile.IsOpen() &&
      !gif.Finish(machine.screen, std::min(machine.clock.Now(), gifEnd), error)) {
    error = CannotWrite(options.gifFile, error);
    return 1;
  }
  // errno from before says nothing about these: each write starts from a clean slate.
  errno = 0;
  if (dumpFile.IsOpen() && !WriteDump(machine.screen, dumpFile.WritePath())) {
    error = CannotWrite(options.dumpFile);
    return 1;
  }
  errno = 0;
  if (pngFile.IsOpen() && !WritePng(machine.screen, pngFile.WritePath())) {
    error = CannotWrite(options.pngFile);
    return 1;
  }
  errno = 0;
  if (wavFile.IsOpen() &&
      !WriteWav(wavFile.WritePath(), tones, machine.clock.Now(), kWavSampleRate, os::StopSignalFlag())) {
    if (Signalled()) return SignalStatus();
    error = errno == EFBIG ? "--wav holds at most " + std::to_string(WavMostSeconds()) +
                                 " seconds of sound (about 13.5 hours): this run was longer"
                           : CannotWrite(options.wavFile);
    return 1;
  }
  if (Signalled()) return SignalStatus();
  // No name changes unless every one can: each is checked again (a folder may have come
  // in the file's place during the run) before the first takes its name.
  for (const auto& [file, path] : wholeFiles) {
    if (!file->CanCommit(error)) return 1;
  }
  for (const auto& [file, path] : wholeFiles) {
    if (!file->Commit(error)) return 1;
  }
  return status;
}

}  // namespace vurn::app
