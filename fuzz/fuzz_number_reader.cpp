// The command-line number reader on any bytes: no crash, no hang, and the few things that
// must hold whatever the text: blanks never matter outside the & forms, case never
// matters, a whole-number form is whole and never negative, and the starting delay is the
// number read, rounded, whenever that number fits in 16 bits.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "platform/model/number_reader.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string WithoutBlanks(std::string_view s) {
  std::string out;
  for (const char c : s) {
    if (!IsBlank(c)) out += c;
  }
  return out;
}

std::string UpperCased(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const double value = vurn::ReadNumber(text);
  FUZZ_CHECK(!std::isnan(value));
  FUZZ_CHECK(Same(value, vurn::ReadNumber(UpperCased(text))));

  if (!text.empty() && text[0] == '&') {
    FUZZ_CHECK(value >= 0 && value == std::floor(value) && value <= 1e300);
  } else {
    const std::string packed = WithoutBlanks(text);
    if (!packed.empty() && packed[0] == '&') {
      // Skipped blanks in front of an & leave a plain number with no digits.
      FUZZ_CHECK(value == 0);
    } else {
      FUZZ_CHECK(Same(value, vurn::ReadNumber(packed)));
      if (!packed.empty() && ((packed[0] >= '0' && packed[0] <= '9') || packed[0] == '.')) {
        FUZZ_CHECK(Same(-value, vurn::ReadNumber("-" + packed)));
        FUZZ_CHECK(Same(value, vurn::ReadNumber("0" + packed)));
      }
    }
  }

  const std::string tail = vurn::ToTailText(text);
  FUZZ_CHECK(tail.find('\r') == std::string::npos);
  FUZZ_CHECK(tail.empty() || tail[0] != ' ');
  FUZZ_CHECK(UpperCased(tail) == tail);

  const auto delay = vurn::DelayFromTail(text);
  FUZZ_CHECK(delay.has_value() == !tail.empty());
  if (delay) {
    const double read = vurn::ReadNumber(tail);
    const double rounded = std::nearbyint(read);
    if (rounded >= -32768 && rounded <= 32767) {
      FUZZ_CHECK(*delay == static_cast<std::int16_t>(rounded));
    } else {
      // Beyond the 16-bit range the delay sits at the nearer end of it.
      FUZZ_CHECK(*delay == (read < 0 ? -32768 : 32767));
    }
  }
  return 0;
}
