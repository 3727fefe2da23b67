#include "app/trace_file.h"

#include <cerrno>
#include <cstring>

#include "app/command_line.h"

namespace vurn::app {

std::string CannotWrite(std::string_view path, std::string_view reason) {
  return "cannot write " + Quoted(path) + ": " + std::string(reason);
}

std::string CannotWrite(std::string_view path) {
  const int reason = errno;
  return CannotWrite(path, reason != 0 ? std::strerror(reason) : "the file could not be written");
}

bool TraceFile::Open(const std::string& path, bool append, std::string& error) {
  path_ = path;
  errno = 0;
  // Binary: a line ends in LF alone on every system, so traces compare byte for byte.
  file_.open(path, std::ios::out | std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  if (!file_) {
    error = CannotWrite(path);
    return false;
  }
  return true;
}

void TraceFile::NoteFailure() {
  if (!file_ && failure_ == 0) failure_ = errno != 0 ? errno : EIO;
}

TraceSink TraceFile::Sink(bool flushEachLine) {
  if (flushEachLine) {
    return [this](std::string_view line) {
      file_ << line << '\n' << std::flush;
      NoteFailure();
    };
  }
  return [this](std::string_view line) {
    file_ << line << '\n';
    NoteFailure();
  };
}

bool TraceFile::Finish(std::string& error) {
  if (!file_.is_open()) return true;
  errno = 0;
  file_.flush();
  NoteFailure();
  if (failure_ != 0) {
    errno = failure_;
    error = CannotWrite(path_);
    return false;
  }
  return true;
}

}  // namespace vurn::app
