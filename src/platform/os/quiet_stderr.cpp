#include "platform/os/quiet_stderr.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/os/files.h"

namespace vurn::os {

QuietStderr::QuietStderr() : saved_(dup(STDERR_FILENO)) {
  const int null = open(NullDevice(), O_WRONLY);
  if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
}

QuietStderr::~QuietStderr() {
  if (saved_ < 0) return;
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}

}  // namespace vurn::os
