// The command-line reader both programs share: options anywhere, "--" ends them, every
// other word joins the tail, which the show reads as its starting delay.
//
//   --name          a switch
//   --name VALUE    an option with a value, also written --name=VALUE; a VALUE word that
//                   starts with a dash is refused (it is an option), --name=-x is not
//   --help, -h      help, and --version: every program has these two
//   -7, -, -.5      words of the tail, not options: a starting delay may be negative
//   -x              any other word that starts with a dash is an unknown option
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vurn::app {

// A bad command line. Its message is one line; the program prints it and exits with 2.
struct OptionError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

struct KnownOption {
  std::string_view name;  // with its dashes: "--volume"
  bool takesValue = false;
  // An action done instead of the program's work (then it exits): nothing else may come
  // with it, since an option given beside it would be dropped without a word. --help and
  // --version still may, for they print and exit before any action.
  bool alone = false;
};

struct GivenOption {
  std::string_view name;   // as the program's table of options has it, to compare with ==
  std::string_view value;  // "" for a switch; part of the argument it came in
};

// What every program's command line gives besides its own options.
struct CommonOptions {
  std::string tail;      // the words that are not options, joined with single blanks
  bool help = false;     // --help or -h
  bool version = false;  // --version
};

struct CommandLine : CommonOptions {
  std::vector<GivenOption> options;  // the program's own, in the order given
};

// The arguments after the program name. Views, not copies: a script of tens of thousands
// of keys on vurn-sim's command line would otherwise be held two or three times over.
using Arguments = std::vector<std::string_view>;

// The arguments of main(), after the program name.
Arguments ArgumentsOf(int argc, char** argv);

// Reads `args` against the program's own options (not --help and --version, which the
// reader knows itself). The values it gives are parts of `args`, so the line must not
// outlive them. Throws OptionError on an unknown option, a missing value, a value word
// that starts with a dash, a value given to a switch, or anything beside an action.
CommandLine ReadCommandLine(const Arguments& args, std::span<const KnownOption> known);

// What the user gave, quoted for an error message: at most 60 bytes of it, cut between
// UTF-8 characters, and nothing that would break the message's line.
std::string Quoted(std::string_view given);

// A whole decimal number, digits only (at most 18 of them).
std::optional<std::uint64_t> ParseCount(std::string_view text);

// A decimal number of seconds that is not negative: digits, an optional point and
// digits; at most 1e9.
std::optional<double> ParseSeconds(std::string_view text);

// Writes `text` to standard output and flushes it, for what a program prints and then
// exits (--help, --version): a full disk or a closed file must give a failure, not a
// success with nothing written. On failure returns false and sets `error`.
bool PrintOut(std::string_view text, std::string& error);

}  // namespace vurn::app
