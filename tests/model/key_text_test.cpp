// The PC scan codes in key texts and the simulator's key names, against the codes the
// PC's keyboard sent (written out here as numbers, not taken from the table under test).
#include <gtest/gtest.h>

#include <string>

#include "platform/model/key_text.h"

namespace vurn {
namespace {

// Builds the two-byte text of a key without a character: a zero byte, then the code. The zero is
// added as a counted string because a literal would end at it.
std::string Ext(int code) { return std::string(1, '\0') + static_cast<char>(code); }

// The modifiers are known names whose text is empty. That differs from an unknown name, which
// gives no value at all, as the next test checks.
TEST(KeyText, NamesGiveTheirKeyTexts) {
  const struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"a", "a"},          {"K", "K"},        {"+", "+"},        {"~", "~"},
      {"space", " "},      {"esc", "\x1b"},   {"enter", "\r"},   {"tab", "\t"},
      {"backspace", "\b"}, {"up", Ext(72)},   {"down", Ext(80)}, {"left", Ext(75)},
      {"right", Ext(77)},  {"home", Ext(71)}, {"end", Ext(79)},  {"pgup", Ext(73)},
      {"pgdn", Ext(81)},   {"ins", Ext(82)},  {"del", Ext(83)},  {"f1", Ext(59)},
      {"f9", Ext(67)},     {"f10", Ext(68)},  {"f11", Ext(133)}, {"f12", Ext(134)},
      {"shift", ""},       {"ctrl", ""},      {"alt", ""},       {"click", Ext(255)},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyTextFromName(c.name), c.text) << c.name;
}

TEST(KeyText, UnknownNamesGiveNothing) {
  for (const char* name :
       {"", " ", "f0", "f01", "f13", "f100", "F1", "Esc", "escape", "ab", "\x7f", "Click", "tap"}) {
    EXPECT_FALSE(KeyTextFromName(name)) << name;
  }
}

TEST(KeyText, FunctionKeysAndLettersByTheirForms) {
  using scan::Form;
  const struct Case {
    int n;
    Form form;
    int code;
  } functionKeys[] = {
      {1, Form::Plain, 59},   {10, Form::Plain, 68},  {1, Form::Shift, 84},
      {10, Form::Shift, 93},  {1, Form::Ctrl, 94},    {10, Form::Ctrl, 103},
      {1, Form::Alt, 104},    {10, Form::Alt, 113},   {11, Form::Plain, 133},
      {12, Form::Plain, 134}, {11, Form::Shift, 135}, {12, Form::Shift, 136},
      {11, Form::Ctrl, 137},  {12, Form::Ctrl, 138},  {11, Form::Alt, 139},
      {12, Form::Alt, 140},
  };
  // F1 to F10 are consecutive in each form, as 59 to 68 when plain, while F11 and F12 follow in
  // pairs from 133 on, so the table holds both ends of each run.
  for (const Case& c : functionKeys) EXPECT_EQ(scan::FunctionKey(c.n, c.form), c.code) << c.n;
  // The keyboard's rows: Q to P, A to L, Z to M.
  const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const int firstCodes[] = {16, 30, 44};
  for (int row = 0; row < 3; ++row) {
    for (std::size_t i = 0; i < rows[row].size(); ++i) {
      // Codes rise by one along a row: 'p' is the tenth letter of the first row, so 16 + 9 = 25.
      EXPECT_EQ(scan::Letter(rows[row][i]), firstCodes[row] + static_cast<int>(i)) << rows[row][i];
    }
  }
}

TEST(KeyText, TracesShowOtherBytesAsTheirCodes) {
  EXPECT_EQ(KeyTextForTrace("a"), "a");
  EXPECT_EQ(KeyTextForTrace("\x1b"), "#27");
  // The zero byte becomes #0, but 72 is the character H and is shown as itself.
  EXPECT_EQ(KeyTextForTrace(Ext(72)), "#0H");
  // Bytes above 127 must be read as unsigned; where char is signed, 133 would otherwise come out
  // as -123.
  EXPECT_EQ(KeyTextForTrace(Ext(133)), "#0#133");
  EXPECT_EQ(KeyTextForTrace(PointerPressKey()), "#0#255");
}

}  // namespace
}  // namespace vurn
