// A trace written to a file, for either program.
#pragma once

#include <string>
#include <string_view>

#include "platform/model/host.h"

namespace vurn::app {

// A trace is a log: whatever ends the run (a signal, a full disk, a failed write of
// another file), the file holds the lines written so far and ends on a whole line.
class TraceFile {
 public:
  TraceFile() = default;
  ~TraceFile();  // writes what is still held, as Finish does
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Opens `path` for writing, from empty or (append) after what it holds; on failure
  // returns false and sets `error`. What it holds is kept until Begin: a run that fails
  // before it starts (another output, the display) must not cost the old trace, and a
  // file made for it is removed again.
  bool Open(const std::string& path, bool append, std::string& error);
  bool IsOpen() const { return fd_ >= 0; }

  // The run starts: a trace that is not appended to is emptied now. On failure returns
  // false and sets `error`.
  bool Begin(std::string& error);

  // A sink that appends each line. With flushEachLine every line reaches the file as it
  // happens, for watching a live show; the simulator writes in bulk instead.
  TraceSink Sink(bool flushEachLine);

  // Every line has reached the file; on failure returns false and sets `error`.
  bool Finish(std::string& error);

  // Why a line could not be written, as CannotWrite says it; empty while every line was.
  std::string Failure() const;

 private:
  // Writes the lines held. A write the disk takes only part of is cut back to the last
  // whole line, and no line after a failure is written: the file stays a clean log of
  // the run up to that line.
  void WriteHeld();

  std::string path_;
  int fd_ = -1;
  bool mayBlock_ = false;       // not a file on a disk: a pipe, a FIFO, a terminal
  bool emptyAtBegin_ = false;  // a trace from empty, in a file that can be cut
  bool made_ = false;          // the file was not there before Open
  bool begun_ = false;
  std::string held_;       // whole lines not written yet
  long long written_ = 0;  // where the file's whole lines end
  int failure_ = 0;        // the errno of the first write that failed
};

}  // namespace vurn::app
