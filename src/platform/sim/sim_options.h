// The simulator's command line: vurn-sim [OPTIONS] [--] [TAIL...]
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/model/cost_model.h"

namespace vurn::sim {

// A key the script presses: at a keyboard poll (@P:KEY) or at a show time (T:KEY).
struct ScriptedKey {
  bool atPoll = false;
  std::uint64_t poll = 0;  // with atPoll
  ShowTime time = 0;       // without
  std::string text;        // "" for shift, ctrl and alt: they go down without a key text
  std::string spelled;     // as given on the command line, for messages
};

struct SimOptions {
  std::string tail;
  double clockSeconds = 0;
  std::vector<ScriptedKey> keys;
  std::optional<std::uint64_t> polls;
  std::optional<ShowTime> seconds;
  std::string dumpFile, pngFile, traceFile, wavFile, gifFile;
  int gifFps = 10;
  bool kidSecure = false;  // start in Kid-Secure mode, as vurn --kid-secure does
  bool help = false;
};

// The key text of a KEY: one printable character, or a name (space esc enter tab
// backspace up down left right home end pgup pgdn ins del f1..f12 shift ctrl alt).
// Nothing when the name is unknown.
std::optional<std::string> KeyTextFromName(const std::string& name);

// Parses "@P:KEY" or "T:KEY". Throws std::invalid_argument with a one-line message.
ScriptedKey ParseScriptedKey(const std::string& given);

// Parses the arguments after the program name. Throws std::invalid_argument with a
// one-line message on a bad option.
SimOptions ParseSimOptions(const std::vector<std::string>& args);

std::string SimUsage();

}  // namespace vurn::sim
