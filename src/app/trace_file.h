// A trace written to a file, for either program; and how both say that a file could
// not be written.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

#include "platform/model/host.h"

namespace vurn::app {

// "cannot write 'PATH': REASON", the path quoted as every error quotes what it was given,
// the reason from errno unless one is given.
std::string CannotWrite(std::string_view path);
std::string CannotWrite(std::string_view path, std::string_view reason);

class TraceFile {
 public:
  // Opens `path` for writing, from empty or (append) after what it holds; on failure
  // returns false and sets `error`.
  bool Open(const std::string& path, bool append, std::string& error);
  bool IsOpen() const { return file_.is_open(); }

  // A sink that appends each line. With flushEachLine every line reaches the file as it
  // happens, for watching a live show; the simulator writes in bulk instead.
  TraceSink Sink(bool flushEachLine);

  // Every line has reached the file; on failure returns false and sets `error`.
  bool Finish(std::string& error);

  // Why a line could not be written, as CannotWrite says it; empty while every line was.
  std::string Failure() const;

 private:
  // Takes errno when a line could not be written: the stream only remembers that it
  // failed, and a later flush no longer tries (or says why).
  void NoteFailure();

  std::string path_;
  std::ofstream file_;
  int failure_ = 0;  // the errno of the first line that could not be written
};

}  // namespace vurn::app
