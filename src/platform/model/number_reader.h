// Reads the starting delay from the command-line tail the way the show's BASIC did.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vurn {

// The tail as the show looks at it: leading blanks removed, letters upper-cased, cut at
// the first carriage return.
std::string ToTailText(std::string_view tail);

// Reads a number from (normalised) text: blanks, tabs, line feeds and carriage returns
// anywhere are skipped; then a sign, digits, a decimal point with digits, an exponent
// (E or D, a sign, digits). Reading stops at the first character that does not fit; no
// digits reads as 0. A text beginning with & is a whole number in another base instead,
// with no blanks skipped: &H hexadecimal, &O or a bare & octal.
double ReadNumber(std::string_view text);

// The starting delay a tail asks for: nothing when the tail is empty, else the number
// rounded ties-to-even and clamped to the 16-bit range.
std::optional<std::int16_t> DelayFromTail(std::string_view tail);

}  // namespace vurn
