// The simulator's command line: vurn-sim [OPTIONS] [--] [TAIL...]
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "platform/model/cost_model.h"
#include "platform/sim/scripted_key.h"

namespace vurn::app {

// Without --polls or --seconds a run stops after this much show time: an hour.
inline constexpr ShowTime kDefaultStop = 3600 * cost::kNanosPerSecond;

// The latest time of day --clock takes: just before midnight.
inline constexpr double kLatestClock = 86399.99;

struct SimOptions : CommonOptions {
  double clockSeconds = 0;
  std::vector<sim::ScriptedKey> keys;
  std::optional<std::uint64_t> polls;
  std::optional<ShowTime> seconds;  // kDefaultStop when neither stop rule is given
  std::string dumpFile, pngFile, traceFile, wavFile, gifFile;
  int gifFps = 10;
  bool kidSecure = false;  // start in Kid-Secure mode, as vurn --kid-secure does
};

// Parses "@P:KEY" or "T:KEY". Throws OptionError with a one-line message.
sim::ScriptedKey ParseScriptedKey(std::string_view given);

// Parses the arguments after the program name. Throws OptionError (a
// std::invalid_argument) with a one-line message on a bad option.
SimOptions ParseSimOptions(const Arguments& args);

std::string SimUsage();

}  // namespace vurn::app
