#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/os/binary_stdio.h"
#include "platform/os/files.h"

namespace vurn::os {

const char* PathSlashes() { return "/"; }

std::optional<std::string> RealPath(const std::string& path) {
  const std::unique_ptr<char, void (*)(void*)> full(realpath(path.c_str(), nullptr), std::free);
  if (!full) return std::nullopt;
  return std::string(full.get());
}

std::optional<std::string> LinkTarget(const std::string& path, bool& failed) {
  failed = false;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
  std::string target(PATH_MAX, '\0');
  const ssize_t n = readlink(path.c_str(), target.data(), target.size());
  if (n < 0) {
    failed = true;
    return std::nullopt;
  }
  target.resize(static_cast<std::size_t>(n));
  return target;
}

bool RenameOver(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool SetFileMode(int fd, unsigned mode) { return fchmod(fd, static_cast<mode_t>(mode)) == 0; }

int OpenLog(const std::string& path, bool append) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : 0), 0666);
}

const char* NullDevice() { return "/dev/null"; }

void UseBinaryStdio() {}  // bytes already

}  // namespace vurn::os
