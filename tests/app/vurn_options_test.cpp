// vurn's command line: options anywhere, every other word joins the tail as the show
// reads it, and a bad option is an error.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/vurn_options.h"
#include "platform/model/number_reader.h"
#include "platform/model/synth.h"

namespace vurn::app {
namespace {

using Args = std::vector<std::string>;
// The reader takes views, as main() gives them; the cases own their words.
Arguments Views(const Args& words) { return {words.begin(), words.end()}; }

TEST(VurnOptions, Defaults) {
  const VurnOptions o = ParseVurnOptions({});
  EXPECT_EQ(o.tail, "");
  EXPECT_FALSE(o.windowed);
  // Compared with the synth's own constant, so a changed default volume needs no change here.
  EXPECT_EQ(o.volume, Synth::kDefaultVolume);
  EXPECT_FALSE(o.mute);
  EXPECT_EQ(o.traceFile, "");
  EXPECT_FALSE(o.kidSecure);
  EXPECT_TRUE(o.pointer);  // clicks and taps play
  EXPECT_FALSE(o.help);
  EXPECT_FALSE(o.version);
  // -1 is the value for no choice made. It cannot be typed: "--display -1" is among the refused
  // options below.
  EXPECT_EQ(o.display, -1);  // every monitor
  EXPECT_FALSE(o.listDisplays);
}

TEST(VurnOptions, ReadsEachOption) {
  const VurnOptions o = ParseVurnOptions({"--windowed", "--volume", "55", "--mute", "--trace",
                                          "t.txt", "--kid-secure", "--help", "--version"});
  EXPECT_TRUE(o.windowed);
  EXPECT_EQ(o.volume, 55);
  EXPECT_TRUE(o.mute);
  EXPECT_EQ(o.traceFile, "t.txt");
  EXPECT_TRUE(o.kidSecure);
  EXPECT_TRUE(o.help);
  EXPECT_TRUE(o.version);
  EXPECT_EQ(o.tail, "");
  EXPECT_EQ(ParseVurnOptions({"--volume", "0"}).volume, 0);
  EXPECT_EQ(ParseVurnOptions({"--volume", "100"}).volume, 100);
  EXPECT_EQ(ParseVurnOptions({"--display", "0"}).display, 0);
  EXPECT_EQ(ParseVurnOptions({"--display", "2", "500"}).display, 2);
  EXPECT_EQ(ParseVurnOptions({"--display", "2", "500"}).tail, "500");
  EXPECT_TRUE(ParseVurnOptions({"--list-displays"}).listDisplays);
  EXPECT_FALSE(ParseVurnOptions({"--no-pointer"}).pointer);
}

// A window system's actions, as a build with such a plug-in hands them over.
constexpr ActionOption kActions[] = {
    {"--allow-shortcuts", "  --allow-shortcuts  hand GNOME's shortcuts over, then exit\n"},
    {"--forget-shortcuts", "  --forget-shortcuts take that back, then exit\n"},
};

TEST(VurnOptions, WindowSystemsActionsAreOptionsOnlyWhereTheyAreBuilt) {
  EXPECT_EQ(ParseVurnOptions({}, kActions).action, "");
  EXPECT_EQ(ParseVurnOptions({"--allow-shortcuts"}, kActions).action, "--allow-shortcuts");
  EXPECT_EQ(ParseVurnOptions({"--forget-shortcuts"}, kActions).action, "--forget-shortcuts");
  // A build without the plug-in (Windows has no GNOME) does not know them.
  EXPECT_THROW(ParseVurnOptions({"--allow-shortcuts"}), OptionError);
  const std::string usage = VurnUsage(kActions);
  for (const ActionOption& a : kActions)
    EXPECT_NE(usage.find(a.help), std::string::npos) << a.option;
  EXPECT_EQ(VurnUsage().find("--allow-shortcuts"), std::string::npos);
}

// The GNOME answers are actions done instead of the show: anything beside one would be
// dropped without a word (a --kid-secure that locks nothing), so it is refused, naming
// the first word beside it. --help still wins, as everywhere.
TEST(VurnOptions, AnActionComesAlone) {
  const struct Case {
    Args args;
    std::string message;
  } cases[] = {
      {{"--allow-shortcuts", "--forget-shortcuts"},
       "--allow-shortcuts is done alone, not with '--forget-shortcuts' (see --help)"},
      {{"--forget-shortcuts", "--allow-shortcuts"},
       "--forget-shortcuts is done alone, not with '--allow-shortcuts' (see --help)"},
      {{"--kid-secure", "--allow-shortcuts"},
       "--allow-shortcuts is done alone, not with '--kid-secure' (see --help)"},
      {{"500", "--allow-shortcuts"}, "--allow-shortcuts is done alone, not with '500' (see --help)"},
  };
  for (const Case& c : cases) {
    try {
      ParseVurnOptions(Views(c.args), kActions);
      ADD_FAILURE() << "accepted: " << c.message;
    } catch (const OptionError& e) { EXPECT_EQ(std::string(e.what()), c.message); }
  }
  EXPECT_TRUE(ParseVurnOptions({"--allow-shortcuts", "--help"}, kActions).help);
  EXPECT_TRUE(ParseVurnOptions({"--version", "--forget-shortcuts"}, kActions).version);
}

TEST(VurnOptions, ValuesAfterAnEqualsSignAndShortHelp) {
  const VurnOptions o = ParseVurnOptions({"--volume=50", "--trace=t=1.txt", "-h", "7"});
  EXPECT_EQ(o.volume, 50);
  // Only the first equals sign splits the word, so a file name may contain others:
  // "--trace=t=1.txt" gives "t=1.txt".
  EXPECT_EQ(o.traceFile, "t=1.txt");
  EXPECT_TRUE(o.help);
  EXPECT_EQ(o.tail, "7");
}

// Checks two steps in a row: the parser joins the leftover words with single blanks, and
// DelayFromTail reads a number from the result. Blanks inside the number are skipped, so "1
// --windowed 2" becomes the tail "1 2" and the delay 12, and "- 7" gives -7. &H marks a
// hexadecimal number, so &H10 is 16.
TEST(VurnOptions, OtherWordsAreTheTailAsTheShowReadsIt) {
  const struct Case {
    Args args;
    std::string tail;
    // Empty for an empty tail, which differs from 0: a tail that is there but is no number, such
    // as "hello", gives 0.
    std::optional<std::int16_t> delay;
  } cases[] = {
      {{"500"}, "500", 500},
      {{"5", "0", "0"}, "5 0 0", 500},
      {{"-7"}, "-7", -7},
      {{"hello"}, "hello", 0},
      {{"--windowed", "2E2"}, "2E2", 200},
      {{"&H10", "--mute"}, "&H10", 16},
      {{"1", "--windowed", "2"}, "1 2", 12},
      {{"-", "7"}, "- 7", -7},
      {{"--", "--windowed"}, "--windowed", 0},  // after "--" every word is the tail's
      {{}, "", std::nullopt},
  };
  for (const Case& c : cases) {
    const VurnOptions o = ParseVurnOptions(Views(c.args));
    EXPECT_EQ(o.tail, c.tail) << c.tail;
    // Reads the parsed tail and not c.tail, so the delay is checked on what the parser really
    // produced.
    EXPECT_EQ(DelayFromTail(o.tail), c.delay) << c.tail;
  }
  // The table shows that the word reached the tail; this shows that it was not taken as an option
  // as well.
  EXPECT_FALSE(ParseVurnOptions({"--", "--windowed"}).windowed);
}

TEST(VurnOptions, BadOptionsAreOneLineErrorsNamingThem) {
  const struct Case {
    Args args;
    std::string named;
  } cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"--Windowed"}, "--Windowed"},
      {{"--windowed=1"}, "--windowed=1"},
      {{"--no-pointer=1"}, "--no-pointer=1"},
      {{"--pointer"}, "--pointer"},
      {{"500", "--fullscreen"}, "--fullscreen"},
      {{"--volume"}, "--volume"},
      {{"--volume", "101"}, "101"},
      {{"--volume", "-1"}, "-1"},
      {{"--volume", "loud"}, "loud"},
      {{"--volume", "50%"}, "50%"},
      {{"--volume", ""}, "--volume"},
      {{"--trace"}, "--trace"},
      // An option is never the value of the one before: no trace named "--kid-secure", and
      // no show that starts unlocked for it.
      {{"--trace", "--kid-secure"}, "'--kid-secure'"},
      {{"--display", "--windowed"}, "'--windowed'"},
      {{"--volume", "--mute"}, "'--mute'"},
      {{"--display"}, "--display"},
      {{"--display", "-1"}, "-1"},
      {{"--display", "one"}, "one"},
      {{"--display", "1.5"}, "1.5"},
      {{"--display", ""}, "--display"},
      {{"--trace="}, "--trace"},
      {{"--volume=101"}, "101"},
      {{"--volume="}, "--volume"},
      {{"--mute=yes"}, "--mute=yes"},
      // A dash word that is no number is an option, not a delay: -w is no --windowed.
      {{"-w"}, "-w"},
      {{"-windowed"}, "-windowed"},
      {{"-V"}, "-V"},
  };
  for (const Case& c : cases) {
    try {
      ParseVurnOptions(Views(c.args));
      ADD_FAILURE() << "accepted: " << c.named;
    } catch (const std::invalid_argument& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.named), std::string::npos) << message;
      EXPECT_NE(message.find("--help"), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

TEST(VurnOptions, AHugeArgumentIsNotEchoedWhole) {
  // One huge option name and one huge value, because either can be echoed in the message. Args is
  // spelled out so that the list holds whole command lines.
  for (const Args& args :
       {Args{"--" + std::string(100000, 'x')}, Args{"--volume", std::string(100000, '9')}}) {
    try {
      ParseVurnOptions(Views(args));
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      // Far below the 100000 characters given, so the message can hold no more than a short piece
      // of them.
      EXPECT_LT(std::string(e.what()).size(), 140u) << e.what();
    }
  }
}

TEST(VurnOptions, UsageNamesEveryOption) {
  const std::string usage = VurnUsage();
  for (const char* option :
       {"--windowed", "--volume N", "--mute", "--trace FILE", "--kid-secure", "--version",
        "-h, --help", "--volume=50", "--display N", "--list-displays", "--no-pointer"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace vurn::app
