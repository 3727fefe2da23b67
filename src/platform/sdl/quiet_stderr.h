// Sends stderr to /dev/null for as long as it lives. Libraries under SDL write their own
// complaints there while SDL tries one back end after another (ALSA a dozen lines when
// there is no sound card, Wayland one when there is no session); the program says what
// went wrong once, in its own words.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace vurn::sdl {

class QuietStderr {
 public:
  QuietStderr() : saved_(dup(STDERR_FILENO)) {
#ifdef _WIN32
    const int null = open("NUL", O_WRONLY);
#else
    const int null = open("/dev/null", O_WRONLY);
#endif
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

}  // namespace vurn::sdl
