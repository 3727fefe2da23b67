#include "app/trace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "app/cannot_write.h"
#include "platform/os/files.h"
#include "platform/os/stop_signals.h"

namespace vurn::app {

namespace {

// The simulator's lines are gathered into writes of about this size.
constexpr std::size_t kBulkWrite = 64 * 1024;

}  // namespace

TraceFile::~TraceFile() {
  if (fd_ < 0) return;
  WriteHeld();
  ::close(fd_);
  // The run never started: a file made for it goes again, as if never asked for.
  if (!begun_ && made_) ::unlink(path_.c_str());
}

bool TraceFile::Open(const std::string& path, bool append, std::string& error) {
  path_ = path;
  errno = 0;
  struct stat st {};
  const bool there = ::stat(path.c_str(), &st) == 0;
  {
    // A FIFO waits here for its reader: a stop signal cannot wait for it too.
    const os::EndAtOnce atOnce;
    fd_ = os::OpenLog(path, append);
  }
  if (fd_ < 0) {
    error = CannotWrite(path);
    return false;
  }
  made_ = !there;
  mayBlock_ = ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode);
  // A device or a pipe has nothing to cut, and only a file that is there has lines to keep.
  emptyAtBegin_ = !append && there && !mayBlock_;
  const off_t end = ::lseek(fd_, 0, append ? SEEK_END : SEEK_SET);
  written_ = append && end > 0 ? end : 0;
  return true;
}

bool TraceFile::Begin(std::string& error) {
  if (fd_ < 0 || begun_) return true;
  begun_ = true;
  if (emptyAtBegin_ && ::ftruncate(fd_, 0) != 0) {
    failure_ = errno != 0 ? errno : EIO;
    error = Failure();
    return false;
  }
  return true;
}

void TraceFile::WriteHeld() {
  // A line means the run has started, whoever forgot to say so.
  if (!begun_ && !held_.empty()) {
    std::string ignored;  // kept in failure_, said by Finish
    Begin(ignored);
  }
  if (failure_ != 0) held_.clear();
  // A pipe whose reader stopped reading would hold the program here for ever, and a stop
  // signal with it; a file on a disk takes its lines.
  std::optional<os::EndAtOnce> atOnce;
  if (mayBlock_ && !held_.empty()) atOnce.emplace();
  std::size_t done = 0;
  while (done < held_.size()) {
    const ssize_t n = ::write(fd_, held_.data() + done, held_.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    failure_ = n < 0 && errno != 0 ? errno : ENOSPC;  // a write of nothing: the disk is full
    break;
  }
  const long long end = written_ + static_cast<long long>(done);
  written_ = end;
  if (failure_ != 0 && done > 0) {
    // Part of a line may have gone out: the file is cut back to the last whole one. A
    // device or a pipe cannot be cut, and has nothing to cut either.
    const std::size_t newline = held_.rfind('\n', done - 1);
    const long long whole =
        end - static_cast<long long>(done) +
        (newline == std::string::npos ? 0 : static_cast<long long>(newline) + 1);
    if (whole < end && ::ftruncate(fd_, static_cast<off_t>(whole)) == 0) written_ = whole;
  }
  held_.clear();
}

TraceSink TraceFile::Sink(bool flushEachLine) {
  return [this, flushEachLine](std::string_view line) {
    if (failure_ != 0) return;
    held_ += line;
    held_ += '\n';
    if (flushEachLine || held_.size() >= kBulkWrite) WriteHeld();
  };
}

bool TraceFile::Finish(std::string& error) {
  if (fd_ < 0) return true;
  WriteHeld();
  if (failure_ != 0) {
    error = Failure();
    return false;
  }
  return true;
}

std::string TraceFile::Failure() const {
  return failure_ != 0 ? CannotWrite(path_, std::strerror(failure_)) : std::string();
}

}  // namespace vurn::app
