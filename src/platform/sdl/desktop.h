// The desktop host as the program gets it: SDL started with what the show needs of it,
// the window system chosen once from the driver SDL opened, the show's windows, the
// sound and the signal handlers, and the host over them. Nothing of SDL shows through
// here: the program wires a host, it does not start one.
#pragma once

#include <memory>
#include <string>

#include "platform/model/host.h"

namespace vurn::sdl {

struct DesktopOptions {
  bool windowed = false;
  int display = -1;  // one display to show on; -1: every display
  bool mute = false;
  int volume = 0;       // 0 to 100
  bool pointer = true;  // mouse buttons and touches play as keys
};

class Desktop {
 public:
  // SDL on a real display, the window system chosen. Null when there is no display to
  // show a window on; `why` then says what SDL said.
  static std::unique_ptr<Desktop> Open(std::string& why);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // The video driver SDL opened ("x11", "wayland").
  const std::string& VideoDriver() const;
  // SDL's displays as they stand, one line each: "N: NAME WxH at X,Y".
  std::string DescribeDisplays() const;

  // The windows, text input, the sound and the signal handlers, and the host over
  // them. False when no window opens; `error` is then the one line that says why.
  bool Show(const DesktopOptions& options, std::string& error);
  // Only after Show.
  Host& TheHost();
  // Each change of the lock is written to `fd` as one byte, '1' or '0' (-1: nowhere).
  void ReportLockTo(int fd);
  // The local time of day, in seconds since midnight.
  static double TimeOfDay();

 private:
  struct Parts;
  explicit Desktop(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace vurn::sdl
