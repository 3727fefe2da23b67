#include "app/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vurn::app {
namespace {

constexpr std::size_t kMostQuoted = 60;

// "-7", "-", "-.5" and "- 7" are what the show's number reader makes a number of (a
// sign, then digits, a point or blanks), so they belong to the tail.
bool StartsANumber(std::string_view word) {
  if (word.size() == 1) return true;
  const char c = word[1];
  return (c >= '0' && c <= '9') || c == '.' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

constexpr KnownOption kHelp{"--help"}, kVersion{"--version"};

const KnownOption* Find(std::span<const KnownOption> known, std::string_view name) {
  if (name == kHelp.name) return &kHelp;
  if (name == kVersion.name) return &kVersion;
  for (const KnownOption& s : known) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

}  // namespace

Arguments ArgumentsOf(int argc, char** argv) {
  return Arguments(argv + std::min(argc, 1), argv + std::max(argc, 1));
}

CommandLine ReadCommandLine(const Arguments& args, std::span<const KnownOption> known) {
  CommandLine line;
  line.options.reserve(args.size());
  std::vector<std::string_view> tail;
  bool onlyTail = false;
  const KnownOption* action = nullptr;
  std::optional<std::string_view> besides;  // the first word given beside an action
  const auto noteBesides = [&](std::string_view word) {
    if (!besides) besides = word;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view a = args[i];
    if (onlyTail || a.empty() || a[0] != '-' || StartsANumber(a)) {
      tail.push_back(a);
      noteBesides(a);
      continue;
    }
    if (a == "--") {
      onlyTail = true;
      continue;
    }
    const std::string_view word = a == "-h" ? "--help" : a;
    const std::size_t equals = word.find('=');
    const std::string_view name = word.substr(0, equals);
    const KnownOption* option =
        name.size() > 2 && name.substr(0, 2) == "--" ? Find(known, name) : nullptr;
    if (option == nullptr) throw OptionError("unknown option " + Quoted(a) + " (see --help)");
    GivenOption given{option->name, ""};
    if (equals != std::string_view::npos) {
      if (!option->takesValue) {
        throw OptionError("option " + std::string(option->name) + " takes no value, got " +
                          Quoted(a) + " (see --help)");
      }
      given.value = word.substr(equals + 1);
    } else if (option->takesValue) {
      if (i + 1 >= args.size()) {
        throw OptionError("option " + std::string(option->name) + " needs a value (see --help)");
      }
      const std::string_view next = args[++i];
      // A dash word is an option: "--trace --kid-secure" taking "--kid-secure" as the file
      // would write a file of that name and quietly drop the option the user meant. A value
      // that really starts with a dash is written after "=".
      if (!next.empty() && next[0] == '-') {
        throw OptionError("option " + std::string(option->name) + " needs a value, not " +
                          Quoted(next) + " (one that starts with a dash goes after \"=\", see --help)");
      }
      given.value = next;
    }
    if (option == &kHelp) {
      line.help = true;
    } else if (option == &kVersion) {
      line.version = true;
    } else {
      line.options.push_back(std::move(given));
      if (option->alone && action == nullptr) {
        action = option;
      } else {
        noteBesides(a);
      }
    }
  }
  if (action != nullptr && besides) {
    throw OptionError(std::string(action->name) + " is done alone, not with " + Quoted(*besides) +
                      " (see --help)");
  }
  for (std::size_t i = 0; i < tail.size(); ++i) {
    if (i > 0) line.tail += ' ';
    line.tail += tail[i];
  }
  return line;
}

std::string Quoted(std::string_view given) {
  const auto continues = [&](std::size_t i) {
    return (static_cast<unsigned char>(given[i]) & 0xC0) == 0x80;
  };
  std::size_t end = std::min(given.size(), kMostQuoted);
  // A cut inside a UTF-8 character would leave half of it, which a terminal shows as
  // garbage: the cut moves back to where that character starts. A character has at most
  // three bytes after its first, so bytes that are not UTF-8 are still cut at the limit.
  if (end < given.size()) {
    std::size_t start = end;
    for (int back = 0; back < 3 && start > 0 && continues(start); ++back) --start;
    if (!continues(start)) end = start;
  }
  std::string out = "'";
  for (std::size_t i = 0; i < end; ++i) {
    const auto c = static_cast<unsigned char>(given[i]);
    out += c < 32 || c == 127 ? '?' : given[i];
  }
  out += end < given.size() ? "'..." : "'";
  return out;
}

std::optional<std::uint64_t> ParseCount(std::string_view text) {
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return v;
}

std::optional<double> ParseSeconds(std::string_view text) {
  if (text.empty() || text.size() > 32) return std::nullopt;
  bool point = false, digit = false;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digit) return std::nullopt;
  const double v = std::strtod(std::string(text).c_str(), nullptr);
  if (!std::isfinite(v) || v > 1e9) return std::nullopt;
  return v;
}

bool PrintOut(std::string_view text, std::string& error) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // The text is usually far smaller than the buffer: only the flush meets the error.
  if (written && std::fflush(stdout) == 0) return true;
  const int reason = errno;
  error = "cannot write the standard output: " +
          std::string(reason != 0 ? std::strerror(reason) : "the output could not be written");
  // Nothing more is tried at exit, where the error would go unsaid a second time.
  std::clearerr(stdout);
  return false;
}

}  // namespace vurn::app
