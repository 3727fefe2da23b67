#include "app/sim_options.h"

#include <cmath>

#include "app/command_line.h"
#include "platform/model/key_text.h"
#include "platform/sim/wav_file.h"

namespace vurn::app {
namespace {

// `true` marks an option that takes a value. A name added here needs its own branch in
// ParseSimOptions too, whose last case takes whatever is left for --gif.
constexpr KnownOption kOptions[] = {
    {"--clock", true}, {"--key", true}, {"--polls", true}, {"--seconds", true},
    {"--dump", true},  {"--png", true}, {"--trace", true}, {"--wav", true},
    {"--gif", true},   {"--fps", true}, {"--kid-secure"},
};

// Rounds instead of truncating: a decimal such as 0.1 has no exact double, and a product just
// under a whole count would lose one unit.
ShowTime SecondsToShowTime(double s) {
  return static_cast<ShowTime>(std::llround(s * cost::kNanosPerSecond));
}

// Never returns, so the code after a failed check's Fail may dereference the optional it tested.
[[noreturn]] void Fail(const std::string& message) { throw OptionError(message); }

}  // namespace

// "@12:esc" waits for poll 12, "1.5:a" for show time 1.5 seconds. The first colon splits, so "2::"
// leaves ":" as the key's name, while "2:" is refused.
sim::ScriptedKey ParseScriptedKey(std::string_view given) {
  const auto colon = given.find(':');
  if (colon == std::string::npos || colon + 1 >= given.size()) {
    Fail("--key wants @POLL:KEY or SECONDS:KEY, got " + Quoted(given));
  }
  sim::ScriptedKey key;
  const std::string_view when = given.substr(0, colon), name = given.substr(colon + 1);
  // The empty test guards when[0]; ":a" therefore goes on to ParseSeconds.
  if (!when.empty() && when[0] == '@') {
    const auto poll = ParseCount(when.substr(1));
    if (!poll || *poll == 0)
      Fail("--key: poll number must be a whole number from 1, got " + Quoted(when));
    key.atPoll = true;
    key.poll = *poll;
  } else {
    const auto seconds = ParseSeconds(when);
    if (!seconds) Fail("--key: show time must be a decimal number of seconds, got " + Quoted(when));
    key.time = SecondsToShowTime(*seconds);
  }
  const auto text = KeyTextFromName(name);
  if (!text) Fail("--key: unknown key " + Quoted(name));
  key.text = sim::ScriptedText(*text);
  return key;
}

SimOptions ParseSimOptions(const Arguments& args) {
  const CommandLine line = ReadCommandLine(args, kOptions);
  SimOptions o;
  // Assigns only the CommonOptions part, the tail included; the fields SimOptions adds keep their
  // defaults until the loop sets them.
  static_cast<CommonOptions&>(o) = line;
  for (const auto& [name, v] : line.options) {
    if (name == "--kid-secure") {
      o.kidSecure = true;
    } else if (name == "--clock") {
      const auto s = ParseSeconds(v);
      if (!s || *s > kLatestClock) {
        Fail("--clock wants seconds since midnight, from 0 to 86399.99, got " + Quoted(v));
      }
      o.clockSeconds = *s;
    } else if (name == "--key") {
      // The number of options bounds the number of keys, so one reservation is enough.
      if (o.keys.empty()) o.keys.reserve(line.options.size());
      o.keys.push_back(ParseScriptedKey(v));
    } else if (name == "--polls") {
      // Unlike the poll in --key, 0 passes here: the run then stops before its first poll.
      const auto n = ParseCount(v);
      if (!n) Fail("--polls wants a whole number, got " + Quoted(v));
      o.polls = *n;
    } else if (name == "--seconds") {
      const auto s = ParseSeconds(v);
      if (!s) Fail("--seconds wants a decimal number of seconds, got " + Quoted(v));
      o.seconds = SecondsToShowTime(*s);
    } else if (name == "--fps") {
      const auto n = ParseCount(v);
      // The range is checked before the cast, so the count fits an int.
      if (!n || *n < 1 || *n > 50)
        Fail("--fps wants a whole number from 1 to 50, got " + Quoted(v));
      o.gifFps = static_cast<int>(*n);
    } else {
      // The files written at the end of the run.
      std::string* file = name == "--dump"    ? &o.dumpFile
                          : name == "--png"   ? &o.pngFile
                          : name == "--trace" ? &o.traceFile
                          : name == "--wav"   ? &o.wavFile
                                              : &o.gifFile;
      // An empty path means an output not asked for, so "--gif=" would otherwise silently write
      // nothing.
      if (v.empty()) Fail("option " + std::string(name) + " needs a file name (see --help)");
      *file = v;
    }
  }
  // Tests presence, not value: --polls 0 counts as a stop rule, and --polls alone leaves the run
  // without a time limit.
  if (!o.polls && !o.seconds) o.seconds = kDefaultStop;
  // Refused now rather than found at the end of a run of many hours.
  constexpr std::int64_t kWavMost = sim::WavMostSeconds();
  // A length of exactly kWavMost seconds passes. With --polls alone the length is not known yet,
  // and RunSimulation reports a sound too long when WriteWav fails with EFBIG.
  if (!o.wavFile.empty() && o.seconds && *o.seconds > kWavMost * cost::kNanosPerSecond) {
    Fail("--wav holds at most " + std::to_string(kWavMost) +
         " seconds of sound (about 13.5 hours): give --seconds " + std::to_string(kWavMost) +
         " or less");
  }
  return o;
}

std::string SimUsage() {
  return R"(usage: vurn-sim [OPTIONS] [--] [TAIL...]
Runs the Vurn show headless, in show time, deterministically.
  TAIL            the command-line tail exactly as vurn takes it (the starting
                  delay)
  --clock S       time of day at start, in seconds from 0 to 86399.99
                  (default 0)
  --key @P:KEY    KEY is waiting in the queue when keyboard poll number P is
                  made
  --key T:KEY     KEY goes down at show time T seconds (decimal)
  --polls N       stop just before poll N+1 would be made
  --seconds T     stop when show time reaches T seconds
                  (with neither, the run stops after 3600 seconds of show time)
  --dump FILE     at the stop, write the screen's colour indices, one byte per
                  pixel
  --png FILE      at the stop, the screen as a PNG
  --trace FILE    one line per event
  --wav FILE      the sound of the whole run (at most 48695 seconds of it)
  --gif FILE      the whole run as an animated GIF, 640x480, as the window
                  shows it
  --fps N         frames per second of show time in the GIF (1 to 50,
                  default 10)
  --kid-secure    start in Kid-Secure mode
  --version       the version, then exit
  -h, --help      this text, then exit
An option's value may also follow it after "=": --seconds=2.5. A value that
starts with a dash goes after "=" only (--trace=-x): as the next word it is an
option.
KEY: one printable character or a name: space esc enter tab backspace up down
     left right home end pgup pgdn ins del f1 ... f12 shift ctrl alt, click
     (a press of a mouse button, a finger or a pen), or a key text as the
     trace writes it (#27 Esc, #0H up, #0#26 the key beyond ASCII where US
     keyboards have [)
)";
}

}  // namespace vurn::app
