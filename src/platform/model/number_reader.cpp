#include "platform/model/number_reader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vurn {
namespace {

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

// &H.., &O.., &..: a whole number in base 16 or 8. It saturates rather than overflows;
// the caller clamps to the 16-bit range anyway.
double ReadBased(std::string_view text) {
  std::size_t i = 1;
  int base = 8;
  if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) {
    ++i;
  }
  double value = 0;
  for (; i < text.size() && DigitValue(text[i]) < base; ++i) {
    value = std::min(value * base + DigitValue(text[i]), 1e300);
  }
  return value;
}

}  // namespace

std::string ToTailText(std::string_view tail) {
  std::size_t start = 0;
  while (start < tail.size() && tail[start] == ' ') ++start;
  std::string out;
  for (std::size_t i = start; i < tail.size() && tail[i] != '\r'; ++i) {
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(tail[i])));
  }
  return out;
}

double ReadNumber(std::string_view text) {
  if (!text.empty() && text[0] == '&') return ReadBased(text);

  // Gather the characters that form the number, blanks dropped, into the form strtod
  // reads; D is BASIC's double-precision exponent and means the same as E here.
  std::string number;
  enum class Stage { Sign, Whole, Fraction, ExponentSign, Exponent } stage = Stage::Sign;
  bool anyDigit = false, exponentDigit = false;
  std::string exponent;
  for (const char raw : text) {
    if (IsSkipped(raw)) continue;
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
    const bool digit = c >= '0' && c <= '9';
    if (stage == Stage::Sign && (c == '+' || c == '-')) {
      number += c;
      stage = Stage::Whole;
    } else if ((stage == Stage::Sign || stage == Stage::Whole) && digit) {
      number += c;
      anyDigit = true;
      stage = Stage::Whole;
    } else if ((stage == Stage::Sign || stage == Stage::Whole) && c == '.') {
      number += c;
      stage = Stage::Fraction;
    } else if (stage == Stage::Fraction && digit) {
      number += c;
      anyDigit = true;
    } else if ((stage == Stage::Whole || stage == Stage::Fraction) && anyDigit &&
               (c == 'E' || c == 'D')) {
      stage = Stage::ExponentSign;
    } else if (stage == Stage::ExponentSign && (c == '+' || c == '-')) {
      exponent += c;
      stage = Stage::Exponent;
    } else if ((stage == Stage::ExponentSign || stage == Stage::Exponent) && digit) {
      // Leading zeros mean nothing; past nine digits the value is out of range anyway.
      const bool leadingZero = c == '0' && (exponent.empty() || exponent == "+" || exponent == "-");
      if (!leadingZero && exponent.size() < 9) exponent += c;
      exponentDigit = true;
      stage = Stage::Exponent;
    } else {
      break;
    }
  }
  if (!anyDigit) return 0.0;
  if (exponentDigit) number += "E" + exponent;
  return std::strtod(number.c_str(), nullptr);
}

std::optional<std::int16_t> DelayFromTail(std::string_view tail) {
  const std::string text = ToTailText(tail);
  if (text.empty()) return std::nullopt;
  const double value = std::nearbyint(ReadNumber(text));  // ties to even
  // A number beyond the 16-bit range is clamped to it: the nearest delay the show has.
  if (!(value <= 32767.0)) return value < 0 ? -32768 : 32767;
  if (value < -32768.0) return -32768;
  return static_cast<std::int16_t>(value);
}

}  // namespace vurn
