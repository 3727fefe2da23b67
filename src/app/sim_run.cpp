#include "app/sim_run.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>
#include <vector>

#include "app/run_show.h"
#include "app/trace_file.h"
#include "platform/model/machine.h"
#include "platform/sim/gif_writer.h"
#include "platform/sim/picture_files.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/wav_file.h"

namespace vurn::app {

using namespace vurn::sim;

int RunSimulation(SimOptions options, std::string& error) {
  TraceFile trace;
  if (!options.traceFile.empty() && !trace.Open(options.traceFile, false, error)) return 1;
  SimHost host(std::move(options.keys), options.polls, options.seconds);
  if (trace.IsOpen()) host.SetTraceSink(trace.Sink(false));
  GifWriter gif;
  const bool gifWanted = !options.gifFile.empty();
  // A stop at --seconds may come a little after that time; the GIF ends at it exactly.
  const ShowTime gifEnd = options.seconds.value_or(std::numeric_limits<ShowTime>::max());
  if (gifWanted) {
    if (!gif.Open(options.gifFile, options.gifFps, error)) {
      error = CannotWrite(options.gifFile, error);
      return 1;
    }
    host.SetTimeSink([&](Machine& m) { gif.CatchUp(m.screen, std::min(m.clock.Now(), gifEnd)); });
  }
  std::vector<Tone> tones;
  if (!options.wavFile.empty()) host.SetToneSink([&](const Tone& t) { tones.push_back(t); });

  Machine machine(host, options.clockSeconds);
  const int status = RunShowOn(machine, {options.tail, options.kidSecure}).status;
  if (!trace.Finish(error)) return 1;
  if (gifWanted && !gif.Finish(machine.screen, std::min(machine.clock.Now(), gifEnd), error)) {
    error = CannotWrite(options.gifFile, error);
    return 1;
  }
  // errno from before says nothing about these: each write starts from a clean slate.
  errno = 0;
  if (!options.dumpFile.empty() && !WriteDump(machine.screen, options.dumpFile)) {
    error = CannotWrite(options.dumpFile);
    return 1;
  }
  errno = 0;
  if (!options.pngFile.empty() && !WritePng(machine.screen, options.pngFile)) {
    error = CannotWrite(options.pngFile);
    return 1;
  }
  errno = 0;
  if (!options.wavFile.empty() && !WriteWav(options.wavFile, tones, machine.clock.Now())) {
    error = CannotWrite(options.wavFile);
    return 1;
  }
  return status;
}

}  // namespace vurn::app
