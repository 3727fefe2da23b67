// The command-line reader both programs use: which words are options and which belong to
// the tail, values after a blank or "=", and errors that stay on one short line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"

namespace vurn::app {
namespace {

using Args = std::vector<std::string>;
// The reader takes views, as main() gives them; the cases own their words.
Arguments Views(const Args& words) { return {words.begin(), words.end()}; }

constexpr KnownOption kKnown[] = {{"--flag"}, {"--value", true}, {"--act", false, true}};

// The options as "name=value" (a switch as its name) and the tail, for comparing.
std::string Read(const Args& args) {
  const CommandLine line = ReadCommandLine(Views(args), kKnown);
  std::string out = std::string(line.help ? "help " : "") + (line.version ? "version " : "");
  for (const GivenOption& o : line.options) {
    out += o.name;
    if (!o.value.empty()) (out += '=') += o.value;
    out += ' ';
  }
  return out + "| " + line.tail;
}

TEST(CommandLine, WordsAreOptionsOrTail) {
  const struct Case {
    Args args;
    std::string read;
  } cases[] = {
      {{}, "| "},
      {{"500"}, "| 500"},
      {{"5", "0", "0"}, "| 5 0 0"},
      // A starting delay may be negative, and the show reads "-", "-.5" and "- 7" as numbers.
      {{"-7"}, "| -7"},
      {{"-0"}, "| -0"},
      {{"-9", "-1"}, "| -9 -1"},
      {{"-\t7"}, "| -\t7"},
      {{"-"}, "| -"},
      {{"-", "7"}, "| - 7"},
      {{"-.5"}, "| -.5"},
      {{"- 7"}, "| - 7"},
      {{"-7e2", "--flag"}, "--flag | -7e2"},
      {{"&H10", "hello"}, "| &H10 hello"},
      // Options anywhere, in order; the tail keeps its order around them.
      {{"1", "--flag", "2", "--value", "v", "3"}, "--flag --value=v | 1 2 3"},
      // A value is the next word when that is no dash word ...
      {{"--value", "./-x"}, "--value=./-x | "},
      {{"--value", "x-"}, "--value=x- | "},
      {{"--value", ""}, "--value | "},
      // ... or follows "=", which may be part of it too, and may start with a dash there.
      {{"--value=50"}, "--value=50 | "},
      {{"--value=a=b"}, "--value=a=b | "},
      {{"--value="}, "--value | "},
      {{"--value=-x"}, "--value=-x | "},
      {{"--value=--flag", "-7"}, "--value=--flag | -7"},
      // Every program has --help (also -h) and --version.
      {{"-h"}, "help | "},
      {{"--flag", "--version", "7", "--help"}, "help version --flag | 7"},
      // After "--" every word is the tail's, "--" itself only once.
      {{"--", "--flag", "-x", "--"}, "| --flag -x --"},
      {{"--flag", "--", "-h"}, "--flag | -h"},
      // Empty words still take their place in the tail.
      {{"", "7"}, "|  7"},
      // An action comes alone, but for --help and --version.
      {{"--act"}, "--act | "},
      {{"--help", "--act", "--version"}, "help version --act | "},
  };
  for (const Case& c : cases) {
    std::string given;
    for (const auto& a : c.args) given += "[" + a + "]";
    EXPECT_EQ(Read(c.args), c.read) << given;
  }
}

TEST(CommandLine, BadWordsAreOneLineErrorsThatNameThem) {
  const struct Case {
    Args args;
    std::string message;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus' (see --help)"},
      {{"-x"}, "unknown option '-x' (see --help)"},
      {{"-flag"}, "unknown option '-flag' (see --help)"},
      {{"-help"}, "unknown option '-help' (see --help)"},
      {{"-H"}, "unknown option '-H' (see --help)"},
      {{"---flag"}, "unknown option '---flag' (see --help)"},
      {{"--Flag"}, "unknown option '--Flag' (see --help)"},
      {{"--=x"}, "unknown option '--=x' (see --help)"},
      {{"--flag=1"}, "option --flag takes no value, got '--flag=1' (see --help)"},
      {{"--help=1"}, "option --help takes no value, got '--help=1' (see --help)"},
      {{"--version=2"}, "option --version takes no value, got '--version=2' (see --help)"},
      {{"--value"}, "option --value needs a value (see --help)"},
      {{"7", "--value"}, "option --value needs a value (see --help)"},
      // The next word starts with a dash: an option, a number or "-", never taken as the
      // value, which would drop the option the user meant without a word.
      {{"--value", "--flag"},
       "option --value needs a value, not '--flag' (one that starts with a dash goes after "
       "\"=\", see --help)"},
      {{"--value", "--help"},
       "option --value needs a value, not '--help' (one that starts with a dash goes after "
       "\"=\", see --help)"},
      {{"--value", "-x", "v"},
       "option --value needs a value, not '-x' (one that starts with a dash goes after \"=\", "
       "see --help)"},
      {{"--value", "-7"},
       "option --value needs a value, not '-7' (one that starts with a dash goes after \"=\", "
       "see --help)"},
      {{"--value", "-"},
       "option --value needs a value, not '-' (one that starts with a dash goes after \"=\", "
       "see --help)"},
      // Whatever comes beside an action, the first such word is named.
      {{"--act", "--flag"}, "--act is done alone, not with '--flag' (see --help)"},
      {{"--value=v", "--act"}, "--act is done alone, not with '--value=v' (see --help)"},
      {{"--act", "--value", "v"}, "--act is done alone, not with '--value' (see --help)"},
      {{"7", "--act"}, "--act is done alone, not with '7' (see --help)"},
      {{"--act", "--", "-7"}, "--act is done alone, not with '-7' (see --help)"},
      {{"--act", ""}, "--act is done alone, not with '' (see --help)"},
      {{"--act", "--act"}, "--act is done alone, not with '--act' (see --help)"},
      {{"--value", "--"},
       "option --value needs a value, not '--' (one that starts with a dash goes after \"=\", "
       "see --help)"},
  };
  for (const Case& c : cases) {
    try {
      ReadCommandLine(Views(c.args), kKnown);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const OptionError& e) { EXPECT_EQ(std::string(e.what()), c.message); }
  }
}

TEST(CommandLine, QuotesAtMostSixtyCharactersOnOneLine) {
  const struct Case {
    std::string given, quoted;
  } cases[] = {
      {"", "''"},
      {"abc", "'abc'"},
      {std::string(60, 'x'), "'" + std::string(60, 'x') + "'"},
      {std::string(61, 'x'), "'" + std::string(60, 'x') + "'..."},
      {std::string(100000, 'y'), "'" + std::string(60, 'y') + "'..."},
      {"a\nb\rc\td\x7f", "'a?b?c?d?'"},
      // A cut never splits a UTF-8 character: a two-byte one across the limit goes
      // whole to the "...", as does a four-byte one; one that ends at the limit stays.
      {std::string(59, 'x') + "\xc3\xa9z", "'" + std::string(59, 'x') + "'..."},
      {std::string(58, 'x') + "\xc3\xa9z", "'" + std::string(58, 'x') + "\xc3\xa9'..."},
      {std::string(57, 'x') + "\xf0\x9f\x99\x82z", "'" + std::string(57, 'x') + "'..."},
      {std::string(60, 'x') + "\xc3\xa9", "'" + std::string(60, 'x') + "'..."},
      // Bytes that are not UTF-8 (continuation bytes with no start) are cut at the limit.
      {std::string(70, '\x80'), "'" + std::string(60, '\x80') + "'..."},
  };
  for (const Case& c : cases) EXPECT_EQ(Quoted(c.given), c.quoted) << c.given.size();

  // Unknown options are quoted the same way: a huge argument does not come back whole.
  try {
    ReadCommandLine({"-" + std::string(100000, 'z')}, kKnown);
    ADD_FAILURE() << "accepted";
  } catch (const OptionError& e) {
    const std::string message = e.what();
    EXPECT_LT(message.size(), 120u);
    EXPECT_NE(message.find("'-" + std::string(59, 'z') + "'..."), std::string::npos) << message;
  }
}

TEST(CommandLine, CountsAndSeconds) {
  const struct Case {
    std::string text;
    std::optional<std::uint64_t> count;
    std::optional<double> seconds;
  } cases[] = {
      {"0", 0, 0.0},
      {"42", 42, 42.0},
      {"007", 7, 7.0},
      {"999999999999999999", 999999999999999999ULL, std::nullopt},  // 18 digits; over 1e9 s
      {"1000000000000000000", std::nullopt, std::nullopt},          // 19 digits
      {"1000000000", 1000000000, 1e9},
      {"1000000001", 1000000001, std::nullopt},
      {"2.5", std::nullopt, 2.5},
      {".5", std::nullopt, 0.5},
      {"5.", std::nullopt, 5.0},
      {".", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"1.2.3", std::nullopt, std::nullopt},
      {"-1", std::nullopt, std::nullopt},
      {"+1", std::nullopt, std::nullopt},
      {"1e3", std::nullopt, std::nullopt},
      {" 1", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseCount(c.text), c.count) << c.text;
    EXPECT_EQ(ParseSeconds(c.text), c.seconds) << c.text;
  }
}

}  // namespace
}  // namespace vurn::app
