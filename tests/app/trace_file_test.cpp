// The trace file both programs write: from empty or after a restart's earlier lines,
// each line at once when the show is live, and a reason when it cannot be written.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <optional>

#include <fstream>
#include <sstream>
#include <string>

#include "app/trace_file.h"

namespace vurn::app {
namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(TraceFile, StartsEmptyOrGoesOnAfterARestart) {
  const std::string path = ::testing::TempDir() + "trace_file_test.txt";
  std::string error;
  for (const bool append : {false, false, true}) {
    TraceFile trace;
    ASSERT_TRUE(trace.Open(path, append, error)) << error;
    trace.Sink(false)(append ? "again" : "first");
    ASSERT_TRUE(trace.Finish(error)) << error;
  }
  // The second run started from empty; the restart after it went on after its line.
  EXPECT_EQ(Contents(path), "first\nagain\n");
}

// A run that fails before it starts (another output, the display) costs no old trace,
// and leaves no file made for it; one that starts empties a trace from empty only then.
TEST(TraceFile, WhatItHeldIsKeptUntilTheRunBegins) {
  const std::string path = ::testing::TempDir() + "trace_file_begin.txt";
  const struct Case {
    bool there, append, begun;
    std::optional<std::string> after;  // nullopt: no file
  } cases[] = {
      {true, false, false, "old\n"},  {false, false, false, std::nullopt},
      {true, false, true, "line\n"},  {false, false, true, "line\n"},
      {true, true, true, "old\nline\n"}, {true, true, false, "old\n"},
  };
  for (const Case& c : cases) {
    std::remove(path.c_str());
    if (c.there) std::ofstream(path) << "old\n";
    std::string error;
    {
      TraceFile trace;
      ASSERT_TRUE(trace.Open(path, c.append, error)) << error;
      if (c.begun) {
        ASSERT_TRUE(trace.Begin(error)) << error;
        trace.Sink(false)("line");
        ASSERT_TRUE(trace.Finish(error)) << error;
      }
    }
    const std::string label = std::string(c.there ? "there" : "new") +
                              (c.append ? ", appended" : "") + (c.begun ? ", begun" : "");
    if (c.after) {
      EXPECT_EQ(Contents(path), *c.after) << label;
    } else {
      EXPECT_NE(access(path.c_str(), F_OK), 0) << label;
    }
  }
  std::remove(path.c_str());
}

TEST(TraceFile, ALiveTraceHasEachLineInTheFileAtOnce) {
  const std::string path = ::testing::TempDir() + "trace_file_live.txt";
  std::string error;
  TraceFile trace;
  ASSERT_TRUE(trace.Open(path, false, error)) << error;
  const TraceSink live = trace.Sink(true);
  live("0 0.000000 mode 12");
  EXPECT_EQ(Contents(path), "0 0.000000 mode 12\n");
  live("0 0.000020 reseed 0.00");
  EXPECT_EQ(Contents(path), "0 0.000000 mode 12\n0 0.000020 reseed 0.00\n");
}

TEST(TraceFile, SaysWhichFileAndWhyWhenItCannotWrite) {
  std::string error;
  TraceFile missing;
  EXPECT_FALSE(missing.Open("/nonexistent-folder/trace.txt", false, error));
  EXPECT_EQ(error, "cannot write '/nonexistent-folder/trace.txt': No such file or directory");

#ifdef _WIN32
  GTEST_SKIP() << "Windows has no device that is always full";
#endif
  TraceFile full;
  ASSERT_TRUE(full.Open("/dev/full", false, error)) << error;
  full.Sink(false)(std::string(1 << 16, 'x'));  // more than a buffer: the write is tried
  EXPECT_FALSE(full.Finish(error));
  EXPECT_EQ(error, "cannot write '/dev/full': No space left on device");
}

// A disk that fills mid-line, as a file size limit makes one without root: the trace ends
// on its last whole line, and the reason is given.
#ifndef _WIN32  // no file size limit to fill a disk with there
TEST(TraceFile, AFullDiskLeavesTheTraceOnItsLastWholeLine) {
  const std::string path = ::testing::TempDir() + "trace_file_full.txt";
  std::string expected;
  for (int i = 0; i < 5000; ++i) expected += std::to_string(i) + " 0.000000 tone 440 9\n";
  for (const bool live : {false, true}) {
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 100000;  // not on a line's end
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    {
      TraceFile trace;
      ASSERT_TRUE(trace.Open(path, false, error)) << error;
      const TraceSink sink = trace.Sink(live);
      for (int i = 0; i < 5000; ++i) sink(std::to_string(i) + " 0.000000 tone 440 9");
      EXPECT_FALSE(trace.Finish(error));
    }
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(error, "cannot write '" + path.substr(0, 60) + (path.size() > 60 ? "'..." : "'") +
                         ": File too large");
    const std::string got = Contents(path);
    EXPECT_GT(got.size(), 90000u) << live;
    EXPECT_LE(got.size(), 100000u) << live;
    EXPECT_EQ(got, expected.substr(0, got.size())) << live;
    EXPECT_TRUE(!got.empty() && got.back() == '\n')
        << live << " ends in " << got.substr(got.size() - 10);
  }
}

#endif

}  // namespace
}  // namespace vurn::app
