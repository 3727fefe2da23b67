// What files are on each system, for the outputs: how a path is split, how a name
// resolves, how a finished file takes the place of an old one.
#pragma once

#include <optional>
#include <string>

namespace vurn::os {

// The characters that end a folder's name in a path: "/", and on Windows "\" too.
const char* PathSlashes();

// `path` with every link, "." and ".." followed, for a path that is there; nullopt (with
// errno) when it is not or cannot be reached.
std::optional<std::string> RealPath(const std::string& path);

// What the symbolic link `path` points to; nullopt when `path` is not a link (`failed`
// false) or the link cannot be read (`failed` true, with errno). Windows: never a link.
std::optional<std::string> LinkTarget(const std::string& path, bool& failed);

// Puts `from` in the place of `to`, which may be there already. False with errno.
bool RenameOver(const std::string& from, const std::string& to);

// Gives the new file open as `fd` the permissions `mode` (Windows: a file takes its
// folder's, and this does nothing). False with errno.
bool SetFileMode(int fd, unsigned mode);

// Opens `path` for writing a log: created when missing, written from its start or
// (append) after what it holds, never inherited by a child, bytes as they are. What it
// holds is left for the caller to cut once the log really starts. -1 with errno.
int OpenLog(const std::string& path, bool append);

// The null device's name, for QuietStderr.
const char* NullDevice();

}  // namespace vurn::os
