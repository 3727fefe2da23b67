#include "app/sim_run.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <vector>

#include "app/run_show.h"
#include "platform/model/machine.h"
#include "platform/sim/gif_writer.h"
#include "platform/sim/picture_files.h"
#include "platform/sim/sim_host.h"
#include "platform/sim/wav_file.h"

namespace vurn::app {

using namespace vurn::sim;

int RunSimulation(const SimOptions& options, std::string& error) {
  std::ofstream trace;
  if (!options.traceFile.empty()) {
    trace.open(options.traceFile, std::ios::out | std::ios::trunc);
    if (!trace) {
      error = "cannot write " + options.traceFile + ": " + std::strerror(errno);
      return 1;
    }
  }
  SimHost host(options.keys, options.polls, options.seconds);
  if (trace.is_open()) host.SetTraceSink([&](std::string_view line) { trace << line << '\n'; });
  GifWriter gif;
  const bool gifWanted = !options.gifFile.empty();
  // A stop at --seconds may come a little after that time; the GIF ends at it exactly.
  const ShowTime gifEnd = options.seconds.value_or(std::numeric_limits<ShowTime>::max());
  if (gifWanted) {
    if (!gif.Open(options.gifFile, options.gifFps, error)) return 1;
    host.SetTimeSink([&](Machine& m) { gif.CatchUp(m.screen, std::min(m.clock.Now(), gifEnd)); });
  }
  std::vector<Tone> tones;
  if (!options.wavFile.empty()) host.SetToneSink([&](const Tone& t) { tones.push_back(t); });

  Machine machine(host, options.clockSeconds);
  const int status = RunShowOn(machine, {options.tail, options.kidSecure}).status;
  if (trace.is_open()) {
    trace.flush();
    if (!trace) {
      error = "cannot write " + options.traceFile;
      return 1;
    }
  }
  if (gifWanted && !gif.Finish(machine.screen, std::min(machine.clock.Now(), gifEnd), error)) {
    return 1;
  }
  if (!options.dumpFile.empty() && !WriteDump(machine.screen, options.dumpFile)) {
    error = "cannot write " + options.dumpFile + ": " + std::strerror(errno);
    return 1;
  }
  if (!options.pngFile.empty() && !WritePng(machine.screen, options.pngFile)) {
    error = "cannot write " + options.pngFile;
    return 1;
  }
  if (!options.wavFile.empty() && !WriteWav(options.wavFile, tones, machine.clock.Now())) {
    error = "cannot write " + options.wavFile + ": " + std::strerror(errno);
    return 1;
  }
  return status;
}

}  // namespace vurn::app
