// The PC scan codes in key texts and the simulator's key names, against the codes the
// PC's keyboard sent (written out here as numbers, not taken from the table under test).
#include <gtest/gtest.h>

#include <optional>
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

// Every form a key text takes in a trace, which the simulator's users read and script
// against: printable ASCII as itself, every other byte as # and its decimal code.
TEST(KeyText, TracesShowOtherBytesAsTheirCodes) {
  const struct Case {
    std::string text;
    const char* trace;
  } cases[] = {
      {"a", "a"},
      {"~", "~"},
      {" ", " "},
      {"#", "#"},
      {"\x1b", "#27"},
      {"\r", "#13"},
      {"\t", "#9"},
      {"\b", "#8"},
      {"\x01", "#1"},
      {"\x1f", "#31"},
      {"\x7f", "#127"},  // DEL is no printable character
      {"\x80", "#128"},
      {"\xff", "#255"},
      {Ext(72), "#0H"},
      {Ext(133), "#0#133"},
      {Ext(26), "#0#26"},  // a key beyond ASCII, where [ sits
      {Ext(39), "#0'"},
      {Ext(254), "#0#254"},
      {Ext(0), "#0#0"},
      {PointerPressKey(), "#0#255"},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyTextForTrace(c.text), c.trace) << c.trace;
}

// The simulator takes a key text in its trace form too, so a key beyond ASCII can be
// scripted; only the shapes of key texts, one byte or NUL and a code.
TEST(KeyText, TraceFormsAreKeyNames) {
  const struct Case {
    const char* name;
    std::optional<std::string> text;
  } cases[] = {
      {"#27", "\x1b"},
      {"#13", "\r"},
      {"#127", "\x7f"},
      {"#0#26", Ext(26)},
      {"#0#254", Ext(254)},
      {"#0H", Ext(72)},
      {"#0'", Ext(39)},
      {"#0#0", Ext(0)},
      {"#", "#"},  // the # key itself
      {"#0", std::nullopt},  // NUL alone starts a key text but is none
      {"#256", std::nullopt},
      {"#0#256", std::nullopt},
      {"#0#2#6", std::nullopt},
      {"#27#0", std::nullopt},  // two keys in one
      {"#0HH", std::nullopt},
      {"#0#", std::nullopt},
      {"#0 ", Ext(32)},
      {"#a", std::nullopt},
      {"##", std::nullopt},
      {"#0001", std::nullopt},
      {"#01", Ext('1')},  // NUL and '1', as the trace writes scan code 49
      {"#027", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyTextFromName(c.name), c.text) << c.name;
}

}  // namespace
}  // namespace vurn
