#include "app/vurn_options.h"

#include <iterator>

#include "app/command_line.h"
#include "platform/model/synth.h"

namespace vurn::app {
namespace {

constexpr KnownOption kOptions[] = {
    {"--windowed"},    {"--volume", true},  {"--mute"},          {"--kid-secure"},
    {"--trace", true}, {"--display", true}, {"--list-displays"}, {"--no-pointer"},
};

}  // namespace

// The same constant is printed by VurnUsage, so the help and the real default cannot drift apart.
VurnOptions::VurnOptions() : volume(Synth::kDefaultVolume) {}

VurnOptions ParseVurnOptions(const Arguments& args, std::span<const ActionOption> actions) {
  std::vector<KnownOption> known(std::begin(kOptions), std::end(kOptions));
  for (const ActionOption& a : actions) known.push_back({a.option, false, true});
  const CommandLine line = ReadCommandLine(args, known);
  VurnOptions o;
  static_cast<CommonOptions&>(o) = line;
  for (const auto& [name, v] : line.options) {
    if (name == "--windowed") {
      o.windowed = true;
    } else if (name == "--mute") {
      o.mute = true;
    } else if (name == "--kid-secure") {
      o.kidSecure = true;
    } else if (name == "--no-pointer") {
      o.pointer = false;
    } else if (name == "--trace") {
      if (v.empty()) throw OptionError("--trace needs a file name (see --help)");
      o.traceFile = v;
    } else if (name == "--list-displays") {
      o.listDisplays = true;
    } else if (name == "--display") {
      const auto n = ParseCount(v);
      if (!n || *n > 999) {
        throw OptionError("--display wants a display number as --list-displays shows them, got " +
                          Quoted(v) + " (see --help)");
      }
      o.display = static_cast<int>(*n);
    } else if (name == "--volume") {
      const auto n = ParseCount(v);
      if (!n || *n > 100) {
        throw OptionError("--volume wants a whole number from 0 to 100, got " + Quoted(v) +
                          " (see --help)");
      }
      o.volume = static_cast<int>(*n);
    } else {
      o.action = name;  // one of `actions`: the last one given counts
    }
  }
  return o;
}

std::string VurnUsage(std::span<const ActionOption> actions) {
  std::string actionLines;
  for (const ActionOption& a : actions) actionLines += a.help;
  return std::string(R"(usage: vurn [OPTIONS] [--] [DELAY]
A full-screen keyboard toy for small children: an endless show of patterns, a
beep on every key. DELAY is the starting pacing delay (default 3000; larger is
slower; -7 and other negative numbers are delays too, not options).
  --windowed      one resizable window instead of full screen on every monitor
  --volume N      loudness from 0 to 100 (default )") +
         std::to_string(Synth::kDefaultVolume) + R"()
  --mute          no sound at all
  --kid-secure    start in Kid-Secure mode (three Esc presses leave it)
  --no-pointer    mouse buttons and touches do nothing (by default each press
                  plays as a key)
  --display N     the show on display N only (numbered from 0, as
                  --list-displays shows them), instead of on every monitor
  --list-displays the displays, one line each: number, name, size, position
)" + actionLines + R"(  --trace FILE    write one line per event to FILE, as vurn-sim --trace does
  --version       the version, then exit
  -h, --help      this text, then exit
An option's value may also follow it after "=": --volume=50. A value that starts
with a dash goes after "=" only (--trace=-x): as the next word it is an option.
After "--" every word is part of DELAY.
Keys: a to y hold a pattern, z random patterns, + and - the speed, Space
Kid-Secure mode, Esc the farewell and exit; any other key, a click or a tap
beeps.
)";
}

}  // namespace vurn::app
