// The simulator's output files: where a path leads, which two outputs are one file, and a
// file that is under its name only when whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/output_file.h"

namespace vurn::app {
namespace {

namespace fs = std::filesystem;

// A fresh folder for each test, with a file, a link to it, a dangling link and a folder.
class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) /
           ("output_file_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sub");
    Write("kept", "kept");
    fs::create_symlink("kept", dir_ / "link");
    fs::create_symlink("not-yet", dir_ / "dangling");
    fs::create_directory_symlink("sub", dir_ / "sublink");
    dir_ = fs::canonical(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string At(const std::string& name) const { return (dir_ / name).string(); }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name) << text;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_F(OutputFileTest, ResolvesLinksDotsAndFilesNotThereYet) {
  const struct Case {
    std::string given, resolved;
  } cases[] = {
      {"kept", "kept"},
      {"link", "kept"},            // a link to a file: the file
      {"./sub/../kept", "kept"},   // dots
      {"new", "new"},              // not there yet: its folder resolved, then its name
      {"sublink/new", "sub/new"},  // through a linked folder
      {"dangling", "not-yet"},     // a link to a file not there yet: what it will create
  };
  for (const Case& c : cases) {
    const auto r = ResolvedPath(At(c.given));
    ASSERT_TRUE(r) << c.given;
    EXPECT_EQ(*r, At(c.resolved)) << c.given;
  }
  EXPECT_FALSE(ResolvedPath(At("no/such/folder/x")));
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(OutputFileTest, TwoOutputsThatAreOneFileAreNamed) {
  fs::create_hard_link(dir_ / "kept", dir_ / "hard");
  const struct Case {
    std::string a, b;
    bool one;
  } cases[] = {
      {"kept", "kept", true}, {"kept", "link", true},           {"kept", "hard", true},
      {"new", "./new", true}, {"sub/new", "sublink/new", true}, {"dangling", "not-yet", true},
      {"kept", "new", false}, {"new", "sub/new", false},        {"link", "dangling", false},
  };
  for (const Case& c : cases) {
    const std::string line = SharedOutput({{"--png", At(c.a)}, {"--gif", ""}, {"--dump", At(c.b)}});
    if (c.one) {
      EXPECT_NE(line.find("--png '"), std::string::npos) << c.a << " " << c.b << ": " << line;
      EXPECT_NE(line.find("--dump '"), std::string::npos) << line;
      EXPECT_NE(line.find("one file"), std::string::npos) << line;
    } else {
      EXPECT_EQ(line, "") << c.a << " " << c.b;
    }
  }
  // A name that cannot be resolved is compared as given.
  EXPECT_NE(SharedOutput({{"--wav", At("no/x")}, {"--gif", At("no/x")}}), "");
  EXPECT_EQ(SharedOutput({{"--wav", At("no/x")}, {"--gif", At("no/y")}}), "");
  // A relative name is compared as the absolute one it stands for.
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  EXPECT_NE(SharedOutput({{"--wav", "new"}, {"--trace", At("new")}}), "");
  fs::current_path(before);
  // A device that takes anything may take every output.
  EXPECT_EQ(SharedOutput({{"--wav", "/dev/null"}, {"--trace", "/dev/null"}}), "");
}

TEST_F(OutputFileTest, AFileIsUnderItsNameOnlyOnceWhole) {
  std::string error;
  {
    WholeFile file;
    ASSERT_TRUE(file.Open(At("kept"), error)) << error;
    EXPECT_NE(file.WritePath(), At("kept"));
    std::ofstream(file.WritePath()) << "half";
    EXPECT_EQ(Read("kept"), "kept") << "the name keeps what it held until the commit";
  }
  EXPECT_EQ(Read("kept"), "kept") << "a file never committed leaves nothing behind";
  EXPECT_EQ(Names(), (std::vector<std::string>{"dangling", "kept", "link", "sub", "sublink"}));

  WholeFile file;
  ASSERT_TRUE(file.Open(At("link"), error)) << error;
  std::ofstream(file.WritePath()) << "whole";
  ASSERT_TRUE(file.Commit(error)) << error;
  EXPECT_EQ(Read("kept"), "whole") << "written through the link";
  EXPECT_TRUE(fs::is_symlink(dir_ / "link")) << "the link stays a link";
  EXPECT_EQ(Names(), (std::vector<std::string>{"dangling", "kept", "link", "sub", "sublink"}));
}

// What the run's end would meet is asked before any file takes its name: a name that
// became a folder during the run, a part file that is gone.
TEST_F(OutputFileTest, CanCommitSeesWhatChangedDuringTheRun) {
  std::string error;
  WholeFile kept, later, gone;
  ASSERT_TRUE(kept.Open(At("kept"), error)) << error;
  ASSERT_TRUE(later.Open(At("later"), error)) << error;
  ASSERT_TRUE(gone.Open(At("gone"), error)) << error;
  EXPECT_TRUE(kept.CanCommit(error)) << error;
  EXPECT_TRUE(later.CanCommit(error)) << error;
  fs::create_directory(dir_ / "later");
  fs::remove(gone.WritePath());
  EXPECT_FALSE(later.CanCommit(error));
  EXPECT_EQ(error, "cannot write '" + At("later").substr(0, 60) + "'" +
                       (At("later").size() > 60 ? "..." : "") + ": it is a folder");
  EXPECT_FALSE(gone.CanCommit(error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  EXPECT_TRUE(kept.CanCommit(error)) << error;
  EXPECT_EQ(Read("kept"), "kept");
}

TEST_F(OutputFileTest, KeepsTheModeOfTheFileItReplacesAndTheUmaskOfANewOne) {
  // A new file gets read and write for all, less the umask, as open() would give it.
  const struct Case {
    mode_t umask, newMode;
  } cases[] = {{027, 0640}, {002, 0664}, {0, 0666}, {077, 0600}};
  for (const Case& c : cases) {
    chmod(At("kept").c_str(), 0604);
    std::filesystem::remove(dir_ / "new");
    const mode_t mask = umask(c.umask);
    std::string error;
    for (const char* name : {"kept", "new"}) {
      WholeFile file;
      ASSERT_TRUE(file.Open(At(name), error)) << error;
      ASSERT_TRUE(file.Commit(error)) << error;
    }
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(At("kept").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0604u) << "umask " << std::oct << c.umask;
    ASSERT_EQ(stat(At("new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.newMode) << "umask " << std::oct << c.umask;
  }
}

// A commit that fails (the name became a folder meanwhile) leaves no part file behind.
TEST_F(OutputFileTest, AFailedCommitLeavesNothingBehind) {
  std::string error;
  WholeFile file;
  ASSERT_TRUE(file.Open(At("late"), error)) << error;
  std::ofstream(file.WritePath()) << "whole";
  fs::create_directory(dir_ / "late");
  EXPECT_FALSE(file.Commit(error));
  EXPECT_NE(error.find("cannot write '" + At("late")), std::string::npos) << error;
  EXPECT_EQ(Names(),
            (std::vector<std::string>{"dangling", "kept", "late", "link", "sub", "sublink"}));
  EXPECT_TRUE(fs::is_empty(dir_ / "late"));
}

TEST_F(OutputFileTest, WhatCannotBeWrittenFailsAtOpenNamingTheFile) {
  const struct Case {
    std::string given, reason;
  } cases[] = {
      {"no/such/folder/x", "No such file or directory"},
      {"sub", "it is a folder"},
      {"kept/x", "Not a directory"},
  };
  for (const Case& c : cases) {
    std::string error;
    WholeFile file;
    EXPECT_FALSE(file.Open(At(c.given), error));
    EXPECT_EQ(error, "cannot write '" + At(c.given).substr(0, 60) + "'" +
                         (At(c.given).size() > 60 ? "..." : "") + ": " + c.reason);
  }
  // A device is written as it is: there is nothing to replace.
  std::string error;
  WholeFile device;
  ASSERT_TRUE(device.Open("/dev/null", error)) << error;
  EXPECT_EQ(device.WritePath(), "/dev/null");
  EXPECT_TRUE(device.Commit(error));
}

}  // namespace
}  // namespace vurn::app
