/*
 * Turns the simulator's command line into one SimOptions value and supplies the help text.
 * ParseSimOptions walks the arguments once, hands each --key value to ParseScriptedKey, which
 * looks the key up with KeyTextFromName, and gathers everything that is no option into the tail.
 * The small number parsers return nothing on bad input, and their callers turn that into a message
 * naming the option. Errors leave as std::invalid_argument through Fail, so no half-filled result
 * reaches the caller.
 */
#include "platform/sim/sim_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "platform/model/key_text.h"

namespace vurn::sim {
namespace {

struct NamedKey {
  const char* name;
  std::string text;
};

// Built on the first call and shared from then on. Names match exactly, lower case only. An empty
// text still marks a known key, unlike the nullopt of an unknown name.
const std::vector<NamedKey>& NamedKeys() {
  static const std::vector<NamedKey> keys = {
      {"space", " "},          {"esc", std::string(1, kEsc)}, {"enter", "\r"},
      {"tab", "\t"},           {"backspace", "\b"},           {"up", ExtendedKey(72)},
      {"down", ExtendedKey(80)}, {"left", ExtendedKey(75)},   {"right", ExtendedKey(77)},
      {"home", ExtendedKey(71)}, {"end", ExtendedKey(79)},    {"pgup", ExtendedKey(73)},
      {"pgdn", ExtendedKey(81)}, {"ins", ExtendedKey(82)},    {"del", ExtendedKey(83)},
      {"f11", ExtendedKey(133)}, {"f12", ExtendedKey(134)},   {"shift", ""},
      {"ctrl", ""},            {"alt", ""},
  };
  return keys;
}

// A whole decimal number, digits only.
std::optional<std::uint64_t> ParseCount(const std::string& s) {
  // Eighteen digits stay below 10^18, so the sum below cannot overflow 64 bits. Leading zeros
  // count towards the limit.
  if (s.empty() || s.size() > 18) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

// A non-negative decimal number of seconds (digits, an optional point and digits).
std::optional<double> ParseSeconds(const std::string& s) {
  // The characters are checked before strtod sees them, because it would also take signs,
  // exponents, hex, "inf" and "nan". "5." and ".5" pass; "." alone has no digit and fails.
  if (s.empty() || s.size() > 32) return std::nullopt;
  bool point = false, digit = false;
  for (const char c : s) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  const double v = std::strtod(s.c_str(), nullptr);
  // The upper bound keeps the later conversion to nanoseconds in range: 1e9 seconds make 1e18, and
  // a signed 64-bit integer holds about 9.2e18.
  if (!std::isfinite(v) || v > 1e9) return std::nullopt;
  return v;
}

ShowTime SecondsToShowTime(double s) {
  return static_cast<ShowTime>(std::llround(s * cost::kNanosPerSecond));
}

// Must not return: callers dereference their optional straight after the check that leads here.
[[noreturn]] void Fail(const std::string& message) { throw std::invalid_argument(message); }

}  // namespace

std::optional<std::string> KeyTextFromName(const std::string& name) {
  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(name[0]);
    // Printable ASCII without the space, which has to be given by its name.
    if (c >= 33 && c <= 126) return name;
    return std::nullopt;
  }
  for (const auto& k : NamedKeys()) {
    if (name == k.name) return k.text;
  }
  // Only F1 to F10 have consecutive codes, so f5 gives 58 + 5 = 63, while f11 and f12 come from
  // the table. The test on name[1] refuses "f01", which ParseCount would read as 1.
  if (name.size() >= 2 && name[0] == 'f') {
    const auto n = ParseCount(name.substr(1));
    if (n && *n >= 1 && *n <= 10 && name[1] != '0') {
      return ExtendedKey(static_cast<std::uint8_t>(58 + *n));  // F1 59 .. F10 68
    }
  }
  return std::nullopt;
}

ScriptedKey ParseScriptedKey(const std::string& given) {
  // The first colon splits, so the colon key itself can be scripted: "@3::" presses ":" at poll 3.
  const auto colon = given.find(':');
  if (colon == std::string::npos || colon + 1 >= given.size()) {
    Fail("--key wants @POLL:KEY or SECONDS:KEY, got '" + given + "'");
  }
  ScriptedKey key;
  key.spelled = given;
  const std::string when = given.substr(0, colon), name = given.substr(colon + 1);
  if (!when.empty() && when[0] == '@') {
    const auto poll = ParseCount(when.substr(1));
    if (!poll || *poll == 0) Fail("--key: poll number must be a whole number from 1, got '" + when + "'");
    key.atPoll = true;
    key.poll = *poll;
  } else {
    const auto seconds = ParseSeconds(when);
    if (!seconds) Fail("--key: show time must be a decimal number of seconds, got '" + when + "'");
    key.time = SecondsToShowTime(*seconds);
  }
  const auto text = KeyTextFromName(name);
  // Tests the optional, not the string, since shift, ctrl and alt have an empty text.
  if (!text) Fail("--key: unknown key '" + name + "'");
  key.text = *text;
  return key;
}

SimOptions ParseSimOptions(const std::vector<std::string>& args) {
  SimOptions o;
  std::vector<std::string> tail;
  bool onlyTail = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A single dash does not make an option, so "-5" joins the tail, and options may still follow
    // tail words. After the first "--" everything is tail, even "--help" or another "--".
    if (onlyTail || a.size() < 2 || a.compare(0, 2, "--") != 0) {
      tail.push_back(a);
      continue;
    }
    if (a == "--") {
      onlyTail = true;
      continue;
    }
    if (a == "--help") {
      // Parsing goes on, so a bad option after --help still throws.
      o.help = true;
      continue;
    }
    if (a == "--kid-secure") {
      o.kidSecure = true;
      continue;
    }
    // Moves i past the value, so each option may call it only once; a second call would swallow
    // the next argument. The value is taken even when it starts with "--".
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) Fail("option " + a + " needs a value (see --help)");
      return args[++i];
    };
    if (a == "--clock") {
      const std::string& v = value();
      const auto s = ParseSeconds(v);
      if (!s) Fail("--clock wants seconds since midnight, got '" + v + "'");
      o.clockSeconds = *s;
    } else if (a == "--key") {
      // Repeated --key options add up in the order given; for the other options with a value the
      // last one wins.
      o.keys.push_back(ParseScriptedKey(value()));
    } else if (a == "--polls") {
      const std::string& v = value();
      const auto n = ParseCount(v);
      if (!n) Fail("--polls wants a whole number, got '" + v + "'");
      o.polls = *n;
    } else if (a == "--seconds") {
      const std::string& v = value();
      const auto s = ParseSeconds(v);
      if (!s) Fail("--seconds wants a decimal number of seconds, got '" + v + "'");
      o.seconds = SecondsToShowTime(*s);
    } else if (a == "--dump") {
      o.dumpFile = value();
    } else if (a == "--png") {
      o.pngFile = value();
    } else if (a == "--trace") {
      o.traceFile = value();
    } else if (a == "--wav") {
      o.wavFile = value();
    } else if (a == "--gif") {
      o.gifFile = value();
    } else if (a == "--fps") {
      const std::string& v = value();
      const auto n = ParseCount(v);
      // The range is checked before the cast to int. Its upper end has to agree with kGifMaxFps,
      // which GifWriter::Open checks again.
      if (!n || *n < 1 || *n > 50) Fail("--fps wants a whole number from 1 to 50, got '" + v + "'");
      o.gifFps = static_cast<int>(*n);
    } else {
      Fail("unknown option " + a + " (see --help)");
    }
  }
  // Words are joined by single spaces, so "5" and "x" give "5 x"; spaces inside one argument are
  // kept.
  for (std::size_t i = 0; i < tail.size(); ++i) o.tail += (i ? " " : "") + tail[i];
  return o;
}

// Written by hand, apart from the parser and the key table: a new option, default or key name has
// to be added here too.
std::string SimUsage() {
  return R"(usage: vurn-sim [OPTIONS] [--] [TAIL...]
Runs the Vurn show headless, in show time, deterministically.
  TAIL            the command-line tail exactly as vurn takes it (the starting delay)
  --clock S       time of day at start, in seconds (default 0)
  --key @P:KEY    KEY is waiting in the queue when keyboard poll number P is made
  --key T:KEY     KEY goes down at show time T seconds (decimal)
  --polls N       stop just before poll N+1 would be made
  --seconds T     stop when show time reaches T seconds
  --dump FILE     at the stop, write the screen's colour indices, one byte per pixel
  --png FILE      at the stop, the screen as a PNG
  --trace FILE    one line per event
  --wav FILE      the sound of the whole run
  --gif FILE      the whole run as an animated GIF, 640x480, as the window shows it
  --fps N         frames per second of show time in the GIF (1 to 50, default 10)
  --kid-secure    start in Kid-Secure mode
  --help          this text
KEY: one printable character or a name: space esc enter tab backspace up down left
     right home end pgup pgdn ins del f1 ... f12 shift ctrl alt
)";
}

}  // namespace vurn::sim
