// The simulator's command line on any bytes, one argument per line: every argument list
// either parses or is refused with a one-line message, and what parses is usable: keys
// with a poll from 1 or a show time that is not negative, key texts of the shapes the key
// queue takes, and a key spelled back in its plain form parses to the same key.
#include <cinttypes>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/sim_options.h"
#include "fuzz_check.h"

namespace {

using vurn::sim::ScriptedKey;

// The texts a scripted key may give: one byte (a printable character, or any other code
// written as the trace writes it, "#6" for Ctrl+F), NUL and any scan code (0 too, as
// "#0#0"), or nothing at all (shift, ctrl and alt). NUL alone only starts a key text.
bool IsKeyText(std::string_view t) {
  if (t.empty()) return true;
  if (t.size() == 2) return t[0] == '\0';
  return t.size() == 1 && t[0] != '\0';
}

bool OneLine(const char* message) {
  const std::string m = message;
  return !m.empty() && m.find('\n') == std::string::npos;
}

// What every scripted key must be, however it was given.
void CheckKeyShape(const ScriptedKey& key) {
  FUZZ_CHECK(IsKeyText(key.text.View()));
  if (key.atPoll) {
    FUZZ_CHECK(key.poll >= 1);
  } else {
    FUZZ_CHECK(key.time >= 0 && key.time <= 1'000'000'000'000'000'000);
  }
}

// A key read from `given` reads the same from its plain spelling.
void CheckKey(const ScriptedKey& key, const std::string& given) {
  CheckKeyShape(key);
  const std::string name = given.substr(given.find(':') + 1);
  std::string plain;
  if (key.atPoll) {
    plain = "@" + std::to_string(key.poll) + ":" + name;
  } else {
    // Below about a million seconds a double still holds every nanosecond.
    if (key.time >= 1'000'000'000'000'000) return;
    char when[48];
    std::snprintf(when, sizeof when, "%" PRId64 ".%09" PRId64, key.time / 1'000'000'000,
                  key.time % 1'000'000'000);
    plain = std::string(when) + ":" + name;
  }
  const ScriptedKey again = vurn::app::ParseScriptedKey(plain);
  FUZZ_CHECK(again.atPoll == key.atPoll && again.poll == key.poll && again.time == key.time &&
             again.text.View() == key.text.View());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args;
  std::size_t from = 0;
  for (;;) {
    const std::size_t to = input.find('\n', from);
    args.push_back(input.substr(from, to - from));
    if (to == std::string::npos) break;
    from = to + 1;
  }

  for (const std::string& a : args) {
    try {
      CheckKey(vurn::app::ParseScriptedKey(a), a);
    } catch (const std::invalid_argument& e) { FUZZ_CHECK(OneLine(e.what())); }
  }

  try {
    const vurn::app::SimOptions o =
        vurn::app::ParseSimOptions(vurn::app::Arguments(args.begin(), args.end()));
    FUZZ_CHECK(std::isfinite(o.clockSeconds) && o.clockSeconds >= 0 && o.clockSeconds <= 86399.99);
    FUZZ_CHECK(!o.seconds || *o.seconds >= 0);
    for (const ScriptedKey& k : o.keys) CheckKeyShape(k);
  } catch (const std::invalid_argument& e) { FUZZ_CHECK(OneLine(e.what())); }
  return 0;
}
