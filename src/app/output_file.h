// The files the simulator writes: checked before the run starts, two of them never one
// file, and each under its name only once it is whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vurn::app {

// The file `path` names once symbolic links, "." and ".." are followed: for a file that
// is not there yet, its folder resolved and its name. Fails (nullopt, with errno) when
// the folder cannot be reached.
std::optional<std::string> ResolvedPath(const std::string& path);

struct NamedOutput {
  std::string_view option;  // "--gif"
  std::string_view path;    // as given
};

// One line saying which two of `outputs` are one file, or "" when none are: the same
// file on disk (a link, a hard link) or the same name once resolved. A character device
// such as /dev/null may take any number of them. Empty paths are outputs not asked for.
std::string SharedOutput(const std::vector<NamedOutput>& outputs);

// A file that appears under its name only when it is whole. Open checks at once that it
// can be written and makes a temporary file beside it, in the same folder so that the
// last step is a rename; the writer writes the temporary file, and Commit renames it into
// place. Until then the name keeps what it held, and a file that is never committed is
// removed. A path that is not a regular file (a device, a pipe) is written as it is.
// Open refuses at once what the last step would fail on: a folder that takes no new file,
// another user's file in a sticky folder.
class WholeFile {
 public:
  WholeFile() = default;
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  // Returns false with "cannot write 'PATH': REASON" in `error`.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return !path_.empty(); }

  // Whether it is written as it is, not through a temporary file: a device or a pipe,
  // which may make the writer wait for a reader.
  bool WrittenDirectly() const { return IsOpen() && temporary_.empty(); }

  // Where the writer writes.
  const std::string& WritePath() const { return temporary_.empty() ? path_ : temporary_; }

  // Whether Commit can put the written file under its name as things stand now (the
  // name may have become a folder during the run): false with the line in `error`. A
  // run with several files asks each before the first commits, so that a failed run
  // changes no name.
  bool CanCommit(std::string& error) const;

  // Puts the written file under its name. Returns false with the line in `error`.
  bool Commit(std::string& error);

  // Removes the temporary file; the name keeps what it held.
  void Abandon();

 private:
  std::string path_;       // as given, for messages
  std::string target_;     // resolved: what the rename replaces
  std::string temporary_;  // "" when written directly
};

}  // namespace vurn::app
