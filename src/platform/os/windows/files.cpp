#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/os/binary_stdio.h"
#include "platform/os/files.h"

namespace vurn::os {

// Windows takes either slash, and writes its own paths with the backslash.
const char* PathSlashes() { return "/\\"; }

// Windows' full path is only a name: whether it is there is asked first, as realpath()
// does. The program follows no links there.
std::optional<std::string> RealPath(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  const std::unique_ptr<char, void (*)(void*)> full(_fullpath(nullptr, path.c_str(), 0), std::free);
  if (!full) return std::nullopt;
  return std::string(full.get());
}

std::optional<std::string> LinkTarget(const std::string&, bool& failed) {
  failed = false;
  return std::nullopt;
}

// rename() will not replace a file there; Windows has to be told.
bool RenameOver(const std::string& from, const std::string& to) {
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return false;
}

bool SetFileMode(int, unsigned) { return true; }

// "Not inherited" has another name there, and a file opens as text unless told
// otherwise, with a CR before every LF: a log's lines end in LF alone everywhere.
int OpenLog(const std::string& path, bool append) {
  return open(path.c_str(),
              O_WRONLY | O_CREAT | O_NOINHERIT | O_BINARY | (append ? O_APPEND : 0), 0666);
}

const char* NullDevice() { return "NUL"; }

void UseBinaryStdio() {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace vurn::os
