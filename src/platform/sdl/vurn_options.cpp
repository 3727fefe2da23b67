/*
 * Turns the command line into a VurnOptions and supplies the help text. One pass over the words
 * sets a field for each option and gathers the other words, which are joined into the tail at the
 * end. The first bad option ends the parse with std::invalid_argument, so a caller gets either
 * complete options or a message, not half of each.
 */
#include "platform/sdl/vurn_options.h"

#include <stdexcept>

#include "platform/model/synth.h"

namespace vurn::sdl {
namespace {

[[noreturn]] void Fail(const std::string& message) { throw std::invalid_argument(message); }

}  // namespace

// The usage text reads the same constant, so the help and the real default stay in step.
VurnOptions::VurnOptions() : volume(Synth::kDefaultVolume) {}

VurnOptions ParseVurnOptions(const std::vector<std::string>& args) {
  VurnOptions o;
  std::vector<std::string> tail;
  // Set by a bare "--": after it even "--mute" goes to the tail.
  bool onlyTail = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Only words that begin with "--" are options: "-7" is a starting delay.
    if (onlyTail || a.size() < 2 || a.compare(0, 2, "--") != 0) {
      tail.push_back(a);
      continue;
    }
    if (a == "--") {
      onlyTail = true;
    } else if (a == "--help") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--windowed") {
      o.windowed = true;
    } else if (a == "--mute") {
      o.mute = true;
    } else if (a == "--kid-secure") {
      o.kidSecure = true;
    } else if (a == "--list-displays") {
      o.listDisplays = true;
    } else if (a == "--volume" || a == "--trace" || a == "--display") {
      if (i + 1 >= args.size()) Fail("option " + a + " needs a value (see --help)");
      // Stepping i here keeps the value from being read again as an option or a tail word.
      const std::string& v = args[++i];
      if (a == "--trace") {
        if (v.empty()) Fail("--trace needs a file name (see --help)");
        o.traceFile = v;
        continue;
      }
      if (a == "--display") {
        // Four digits at most keep std::stoi in range: "12" passes, while "-1" and "12345" fail.
        const bool number = !v.empty() && v.size() <= 4 && v.find_first_not_of("0123456789") == std::string::npos;
        if (!number) Fail("--display wants a display number as --list-displays shows them, got '" + v + "' (see --help)");
        o.display = std::stoi(v);
        continue;
      }
      const bool digits = !v.empty() && v.size() <= 3 && v.find_first_not_of("0123456789") == std::string::npos;
      // The length is tested before std::stoi runs: "100" passes, "101" is over the limit, and
      // "1000" is turned down unconverted.
      if (!digits || std::stoi(v) > 100) Fail("--volume wants a whole number from 0 to 100, got '" + v + "' (see --help)");
      o.volume = std::stoi(v);
    } else {
      Fail("unknown option " + a + " (see --help)");
    }
  }
  // Words are joined by single spaces, so "10" and "20" give "10 20"; no words leave the tail
  // empty.
  for (std::size_t i = 0; i < tail.size(); ++i) o.tail += (i ? " " : "") + tail[i];
  return o;
}

std::string VurnUsage() {
  return std::string(R"(usage: vurn [OPTIONS] [DELAY]
A full-screen keyboard toy for small children: an endless show of patterns, a beep on
every key. DELAY is the starting pacing delay (default 3000; larger is slower).
  --windowed      one resizable window instead of the full screen on every monitor
  --volume N      loudness from 0 to 100 (default )") +
         std::to_string(Synth::kDefaultVolume) + R"()
  --mute          no sound at all
  --kid-secure    start in Kid-Secure mode (three Esc presses leave it)
  --display N     the show on display N only (numbered from 0, as
                  --list-displays shows them), instead of on every monitor
  --list-displays the displays, one line each: number, name, size, position
  --trace FILE    write one line per event to FILE, as vurn-sim --trace does
  --version       the version, then exit
  --help          this text, then exit
Keys: a to y hold a pattern, z random patterns, + and - the speed, Space Kid-Secure
mode, Esc the farewell and exit.
)";
}

}  // namespace vurn::sdl
