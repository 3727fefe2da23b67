// Sends stderr to the null device for as long as it lives. Libraries under SDL write
// their own complaints there while SDL tries one back end after another (ALSA a dozen
// lines when there is no sound card, Wayland one when there is no session); the program
// says what went wrong once, in its own words.
#pragma once

namespace vurn::os {

class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_;
};

}  // namespace vurn::os
