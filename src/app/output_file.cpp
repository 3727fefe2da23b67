#include "app/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "app/command_line.h"
#include "app/cannot_write.h"
#include "platform/os/files.h"
#include "platform/os/stop_signals.h"

namespace vurn::app {
namespace {

// Linux gives up after this many links in one path, too.
constexpr int kMostLinks = 40;

// A temporary name keeps at most this much of the file's name, so that it still fits
// in a folder entry with its prefix and suffix.
constexpr std::size_t kMostKeptName = 200;

struct Split {
  std::string folder, name;
};

Split SplitPath(const std::string& path) {
  const auto slash = path.find_last_of(os::PathSlashes());
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string Joined(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// The permissions a new file gets: what open() would give it, read and write for all
// less the umask.
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// Why the file made beside `target` (resolved) could not take its name at the end, or
// "" when it can. It is made in the target's folder, which must take new files whatever
// the old file allows; and in a sticky folder (as /tmp is) only the owner of a file, or
// of the folder, may put another in its place. Said now, not after the run.
std::string WhyNotReplaceable(const std::string& given, const std::string& target) {
  const Split split = SplitPath(target);
  const std::string shown = SplitPath(given).folder;
  errno = 0;
  if (access(split.folder.c_str(), W_OK) != 0) {
    return CannotWrite(given, std::string(std::strerror(errno)) + " in its folder " +
                                  Quoted(shown) + ", where it is made whole before it takes the name");
  }
  struct stat st {};
  if (stat(target.c_str(), &st) != 0) return "";  // nothing there to replace
  if (S_ISDIR(st.st_mode)) return CannotWrite(given, "it is a folder");
#ifdef S_ISVTX  // Windows has no sticky folders, and no owners to compare
  struct stat folder {};
  const uid_t me = geteuid();
  if (stat(split.folder.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 && me != 0 &&
      st.st_uid != me && folder.st_uid != me) {
    return CannotWrite(given, std::string(std::strerror(EPERM)) +
                                  ": another user's file in the sticky folder " + Quoted(shown) +
                                  ", where only its owner may replace it");
  }
#endif
  return "";
}

}  // namespace

std::optional<std::string> ResolvedPath(const std::string& given) {
  std::string path = given;
  for (int links = 0; links < kMostLinks; ++links) {
    if (auto full = os::RealPath(path)) return full;
    if (errno != ENOENT) return std::nullopt;
    const Split split = SplitPath(path);
    bool failed = false;
    if (const auto target = os::LinkTarget(path, failed)) {
      // A link to a file not there yet: writing creates its target.
      path = target->starts_with('/') ? *target : Joined(split.folder, *target);
      continue;
    }
    if (failed) return std::nullopt;
    if (split.name.empty() || split.name == "." || split.name == "..") {
      errno = EISDIR;
      return std::nullopt;
    }
    const auto folder = os::RealPath(split.folder);
    if (!folder) return std::nullopt;
    return Joined(*folder, split.name);
  }
  errno = ELOOP;
  return std::nullopt;
}

std::string SharedOutput(const std::vector<NamedOutput>& outputs) {
  struct Seen {
    const NamedOutput* output;
    bool exists;
    dev_t device;
    ino_t inode;
    std::optional<std::string> resolved;
  };
  std::vector<Seen> seen;
  for (const NamedOutput& o : outputs) {
    if (o.path.empty()) continue;
    const std::string path(o.path);
    struct stat st {};
    const bool exists = stat(path.c_str(), &st) == 0;
    if (exists && S_ISCHR(st.st_mode)) continue;  // /dev/null takes anything, twice over
    seen.push_back({&o, exists, st.st_dev, st.st_ino, ResolvedPath(path)});
  }
  for (std::size_t i = 0; i < seen.size(); ++i) {
    for (std::size_t j = i + 1; j < seen.size(); ++j) {
      const Seen &a = seen[i], &b = seen[j];
      // Windows' C library gives every file the number 0: there the names decide.
      const bool sameFile =
          a.exists && b.exists && a.device == b.device && a.inode == b.inode && a.inode != 0;
      // A name whose folder cannot be reached is compared as given: the run fails on it
      // anyway, but two options giving it are still one file.
      const bool sameName =
          a.resolved && b.resolved ? *a.resolved == *b.resolved : a.output->path == b.output->path;
      if (sameFile || sameName) {
        return std::string(a.output->option) + " " + Quoted(a.output->path) + " and " +
               std::string(b.output->option) + " " + Quoted(b.output->path) +
               " are one file: give each output a file of its own";
      }
    }
  }
  return "";
}

WholeFile::~WholeFile() { Abandon(); }

bool WholeFile::Open(const std::string& path, std::string& error) {
  Abandon();
  path_.clear();
  target_.clear();
  errno = 0;
  struct stat st {};
  mode_t mode = 0;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      error = CannotWrite(path, "it is a folder");
      return false;
    }
    if (access(path.c_str(), W_OK) != 0) {
      error = CannotWrite(path);
      return false;
    }
    if (!S_ISREG(st.st_mode)) {  // a device or a pipe: there is nothing to replace
      path_ = path;
      return true;
    }
    mode = st.st_mode & 07777;  // a replaced file keeps its permissions
  } else if (errno != ENOENT) {
    error = CannotWrite(path);
    return false;
  } else {
    mode = NewFileMode();
  }
  const auto target = ResolvedPath(path);
  if (!target) {
    error = CannotWrite(path);
    return false;
  }
  if (std::string why = WhyNotReplaceable(path, *target); !why.empty()) {
    error = std::move(why);
    return false;
  }
  const Split split = SplitPath(*target);
  std::string temporary =
      Joined(split.folder, "." + split.name.substr(0, kMostKeptName) + ".part-XXXXXX");
  const int fd = mkstemp(temporary.data());
  if (fd < 0) {
    error = CannotWrite(path);
    return false;
  }
  const bool ready = os::SetFileMode(fd, mode);
  close(fd);
  path_ = path;
  target_ = *target;
  temporary_ = temporary;
  // A signal that ends the run at once takes the part written with it.
  os::RemoveOnStop(temporary_);
  if (!ready) {
    error = CannotWrite(path);
    Abandon();
    return false;
  }
  return true;
}

bool WholeFile::CanCommit(std::string& error) const {
  if (temporary_.empty()) return true;
  struct stat st {};
  errno = 0;
  if (stat(temporary_.c_str(), &st) != 0) {
    error = CannotWrite(path_);
    return false;
  }
  error = WhyNotReplaceable(path_, target_);
  return error.empty();
}

bool WholeFile::Commit(std::string& error) {
  if (temporary_.empty()) return true;
  errno = 0;
  if (!os::RenameOver(temporary_, target_)) {
    error = CannotWrite(path_);
    Abandon();
    return false;
  }
  os::KeepOnStop(temporary_);
  temporary_.clear();
  return true;
}

void WholeFile::Abandon() {
  if (temporary_.empty()) return;
  os::KeepOnStop(temporary_);
  unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace vurn::app
