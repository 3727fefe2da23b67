// vurn-sim's command line: every option, its value after a blank or "=", the default
// stop, the clock's range, and bad values refused with one short line.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/sim_options.h"

namespace vurn::app {
namespace {

using Args = std::vector<std::string>;
// The reader takes views, as main() gives them; the cases own their words.
Arguments Views(const Args& words) { return {words.begin(), words.end()}; }
// Show times are whole nanoseconds, so the expected values below can be compared exactly.
constexpr ShowTime kSecond = cost::kNanosPerSecond;

// With no arguments the run must still have an end, so seconds is set although nobody asked for
// it, while polls stays empty.
TEST(SimOptions, DefaultsStopAfterAnHourOfShowTime) {
  const SimOptions o = ParseSimOptions({});
  EXPECT_EQ(o.tail, "");
  EXPECT_EQ(o.clockSeconds, 0);
  EXPECT_TRUE(o.keys.empty());
  EXPECT_FALSE(o.polls);
  // The next check dereferences the optional, so an empty one has to end the test here.
  ASSERT_TRUE(o.seconds);
  EXPECT_EQ(*o.seconds, 3600 * kSecond);
  EXPECT_EQ(o.gifFps, 10);
  EXPECT_FALSE(o.kidSecure || o.help || o.version);
  // Either stop rule of its own replaces the default.
  EXPECT_FALSE(ParseSimOptions({"--polls", "5"}).seconds);
  // An optional equals a plain value only when it holds one, so this also proves that the stop is
  // set.
  EXPECT_EQ(ParseSimOptions({"--seconds", "7200"}).seconds, 7200 * kSecond);
}

// Both spellings must give the same result, so one list of names and values is written out twice,
// first as two words ("--fps", "25") and then as one ("--fps=25"), and checked against the same
// expectations. --key appears twice because keys add up in the order given instead of replacing
// each other.
TEST(SimOptions, EveryValueAfterABlankOrAnEqualsSign) {
  for (const bool equals : {false, true}) {
    Args args;
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"--clock", "43200.5"},
                                                          {"--key", "@5:a"},
                                                          {"--key", "1.5:esc"},
                                                          {"--polls", "300"},
                                                          {"--seconds", "2.5"},
                                                          {"--dump", "d.bin"},
                                                          {"--png", "p.png"},
                                                          {"--trace", "t.txt"},
                                                          {"--wav", "w.wav"},
                                                          {"--gif", "g.gif"},
                                                          {"--fps", "25"}}) {
      if (equals) {
        args.push_back(name + "=" + value);
      } else {
        args.push_back(name);
        args.push_back(value);
      }
    }
    // Options without a value are the same in both rounds. The "--" ends the options, and the
    // three words after it are joined with blanks into the tail "5 0 0".
    args.insert(args.end(), {"--kid-secure", "--version", "-h", "--", "5", "0", "0"});
    // The views are made once args is complete: a later push_back could move the strings and leave
    // the views dangling.
    const SimOptions o = ParseSimOptions(Views(args));
    SCOPED_TRACE(equals ? "with =" : "with a blank");
    EXPECT_EQ(o.clockSeconds, 43200.5);
    ASSERT_EQ(o.keys.size(), 2u);
    // "@5:a" is a key at a poll number, so poll is the field to read. "1.5:esc" has no @ and is a
    // show time: 1.5 s becomes 1,500,000,000 ns.
    EXPECT_TRUE(o.keys[0].atPoll);
    EXPECT_EQ(o.keys[0].poll, 5u);
    EXPECT_EQ(o.keys[0].text.View(), "a");
    EXPECT_FALSE(o.keys[1].atPoll);
    EXPECT_EQ(o.keys[1].time, 1'500'000'000);
    // A key's name is turned into the character the show receives: "esc" becomes the single
    // character 0x1b, while "a" stays as it is.
    EXPECT_EQ(o.keys[1].text.View(), "\x1b");
    EXPECT_EQ(o.polls, 300u);
    EXPECT_EQ(o.seconds, 2'500'000'000);
    EXPECT_EQ(o.dumpFile, "d.bin");
    EXPECT_EQ(o.pngFile, "p.png");
    EXPECT_EQ(o.traceFile, "t.txt");
    EXPECT_EQ(o.wavFile, "w.wav");
    EXPECT_EQ(o.gifFile, "g.gif");
    EXPECT_EQ(o.gifFps, 25);
    EXPECT_TRUE(o.kidSecure && o.version && o.help);
    EXPECT_EQ(o.tail, "5 0 0");
  }
}

// A day has 86400 s, and the last time accepted is 86399.99. The cases sit close on both sides of
// that edge: 86399.991 is already refused, though it is still below 86400.
TEST(SimOptions, TheClockIsATimeOfDay) {
  const struct Case {
    std::string given;
    bool ok;
  } cases[] = {
      {"0", true},      {"86399.99", true}, {"43200.5", true}, {"86399.991", false},
      {"86400", false}, {"999999", false},  {"-1", false},     {"abc", false},
  };
  for (const Case& c : cases) {
    if (c.ok) {
      // std::stod gives the nearest double to the same text, so exact equality is a fair check
      // even for 86399.99.
      EXPECT_EQ(ParseSimOptions({"--clock", c.given}).clockSeconds, std::stod(c.given)) << c.given;
    } else {
      EXPECT_THROW(ParseSimOptions({"--clock", c.given}), std::invalid_argument) << c.given;
    }
  }
}

// The limit of 48695 s belongs to the WAV file and not to --seconds itself: 48695 passes together
// with --wav, and 100000 passes without it. The refusals just above the limit are in the table of
// bad options below.
TEST(SimOptions, AWavOnlyLimitsTheRunItsFileCanHold) {
  EXPECT_EQ(ParseSimOptions({"--wav", "x.wav", "--seconds", "48695"}).seconds, 48695 * kSecond);
  EXPECT_EQ(ParseSimOptions({"--seconds", "100000"}).seconds, 100000 * kSecond);
  // With only a poll count the length is not known until the end, where the WAV says it.
  EXPECT_FALSE(ParseSimOptions({"--wav", "x.wav", "--polls", "999999999"}).seconds);
}

TEST(SimOptions, BadOptionsAreOneShortLineNamingWhatWasWrong) {
  const struct Case {
    Args args;
    std::string named;
  } cases[] = {
      {{"--bogus"}, "'--bogus'"},
      {{"-x"}, "'-x'"},
      {{"-polls", "5"}, "'-polls'"},
      {{"--polls"}, "--polls"},
      {{"--polls", "x"}, "'x'"},
      {{"--polls=-1"}, "'-1'"},
      {{"--seconds", "-1"}, "'-1'"},
      // An option is never the value of the one before: no WAV named "--seconds".
      {{"--wav", "--seconds", "1"}, "'--seconds'"},
      {{"--key", "--kid-secure"}, "'--kid-secure'"},
      {{"--clock", "999999"}, "'999999'"},
      {{"--key", "nope"}, "'nope'"},
      {{"--key", "@0:a"}, "'@0'"},
      {{"--key", "1:notakey"}, "'notakey'"},
      {{"--key=x:a"}, "'x'"},
      {{"--dump", ""}, "--dump"},
      {{"--png="}, "--png"},
      {{"--help=yes"}, "'--help=yes'"},
      {{"--key", "@" + std::string(100000, '1') + ":a"}, "'@111"},
      // A WAV counts its bytes in 32 bits: a run it cannot hold is refused, the option
      // order aside.
      {{"--wav", "x.wav", "--seconds", "48695.001"}, "at most 48695 seconds"},
      {{"--seconds=100000", "--wav=x.wav"}, "at most 48695 seconds"},
  };
  for (const Case& c : cases) {
    try {
      ParseSimOptions(Views(c.args));
      ADD_FAILURE() << "accepted: " << c.args[0];
    } catch (const std::invalid_argument& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.named), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
      EXPECT_LT(message.size(), 140u) << message;
    }
  }
}

// The search is for plain text, so the placeholders and the stated ranges have to match the usage
// letter by letter. A new option needs its own entry here, since nothing compares this list with
// the parser.
TEST(SimOptions, UsageNamesTheDefaultStopAndEveryOption) {
  const std::string usage = SimUsage();
  for (const char* text :
       {"--clock S", "0 to 86399.99", "--key @P:KEY", "--key T:KEY", "--polls N", "--seconds T",
        "3600 seconds", "--dump FILE", "--png FILE", "--trace FILE", "--wav FILE", "--gif FILE",
        "--fps N", "--kid-secure", "--version", "-h, --help", "--seconds=2.5"}) {
    // The usage is one long string, so the missing text is printed and not the whole of it.
    EXPECT_NE(usage.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace vurn::app
