#include "platform/sdl/desktop.h"

#include <SDL.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/model/host_messages.h"
#include "platform/os/clocks.h"
#include "platform/os/quiet_stderr.h"
#include "platform/os/stop_signals.h"
#include "platform/sdl/app_id.h"
#include "platform/sdl/audio_output.h"
#if VURN_SESSION_BUS
#include "platform/sdl/session_bus.h"
#endif
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/show_windows.h"
#include "platform/sdl/video_driver.h"
#include "platform/sdl/window_system.h"

namespace vurn::sdl {
namespace {

// Kid-Secure mode grabs the keyboard, and the desktop must not take it back: SDL would
// otherwise let Alt+Tab through (and minimise its own window, losing every later key),
// quit when its window is asked to close, and minimise when the focus moves. These win
// over the environment: a child's session must not depend on it.
void SetHints() {
  SDL_SetHintWithPriority(SDL_HINT_ALLOW_ALT_TAB_WHILE_GRABBED, "0", SDL_HINT_OVERRIDE);
  SDL_SetHintWithPriority(SDL_HINT_GRAB_KEYBOARD, "1", SDL_HINT_OVERRIDE);
  SDL_SetHintWithPriority(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0", SDL_HINT_OVERRIDE);
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0", SDL_HINT_OVERRIDE);
  // SDL's own handlers turn SIGINT and SIGTERM into a quit event, which Kid-Secure mode
  // would ignore like a close request. Ours end the program in any mode.
  SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
  // The windows carry the desktop file's id, for the desktop to know the program by
  // (SDL 2 reads these from the environment, not from hints; Windows reads neither).
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", kAppId, 1);
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", kAppId, 1);
}

// SDL tries one display connection after another and, when none opens, says only that
// there is no display. A process out of file descriptors (a low ulimit -n) fails in the
// same way on a display that is there, and that is then the reason to give. A display
// takes a few descriptors (SDL's connections, the lock's watcher); this many is room.
constexpr int kRoomForADisplay = 8;

// How many more file descriptors the process can open when that is fewer than
// kRoomForADisplay; nothing when there is room, or no standard descriptor to copy.
std::optional<int> TooFewDescriptors() {
  std::vector<int> taken;
  int failure = 0;
  while (static_cast<int>(taken.size()) < kRoomForADisplay) {
    int fd = -1;
    for (const int standard : {2, 1, 0}) {
      fd = dup(standard);
      if (fd >= 0 || errno != EBADF) break;
    }
    if (fd < 0) {
      failure = errno;
      break;
    }
    taken.push_back(fd);
  }
  for (const int fd : taken) close(fd);
  if (failure != EMFILE) return std::nullopt;
  return static_cast<int>(taken.size());
}

// Why no display opened: what SDL said, unless the descriptors ran out.
std::string WhyNoDisplay(std::string said) {
  const std::optional<int> room = TooFewDescriptors();
  if (!room) return said;
  return std::string(std::strerror(EMFILE)) + ": the limit (ulimit -n) leaves room for " +
         std::to_string(*room) + " more, too few for a display's connections";
}

}  // namespace

struct Desktop::Parts {
  // Each goes before what it was made on; SDL last.
  ~Parts() {
    host.reset();
    audio.reset();
    windows.reset();
    system.reset();
    SDL_Quit();
  }
  std::string driver;
  std::unique_ptr<WindowSystem> system;  // null: SDL's own ways serve
  std::unique_ptr<ShowWindows> windows;
  std::unique_ptr<AudioOutput> audio;  // null: muted, or no device
  std::unique_ptr<SdlHost> host;
};

Desktop::Desktop(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}
Desktop::~Desktop() = default;

std::unique_ptr<Desktop> Desktop::Open(std::string& why) {
  SetHints();
  ChooseVideoDriver();
  BeforeSdl();
#if VURN_SESSION_BUS
  // Before SDL_Init, which would wait on a silent bus with no time limit.
  for (const std::string& said : AvoidSilentBuses()) TellHostMessage(said);
#endif
  int init;
  {
    const os::QuietStderr quiet;
    init = SDL_Init(SDL_INIT_VIDEO);
  }
  if (init != 0) {
    why = WhyNoDisplay(SDL_GetError());
    return nullptr;
  }
  auto parts = std::make_unique<Parts>();
  parts->driver = SDL_GetCurrentVideoDriver();
  // With no display SDL falls back to drawing nowhere, and the show would run unseen
  // for ever. Only when asked for by name (SDL_VIDEODRIVER) is that what is wanted.
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((parts->driver == "offscreen" || parts->driver == "dummy") &&
      (asked == nullptr || parts->driver != asked)) {
    why = WhyNoDisplay("no X11 or Wayland display to show the window on");
    return nullptr;  // SDL_Quit with the parts
  }
  // Chosen once, here: everything the window system does for the show comes from it.
  parts->system = OpenWindowSystem(parts->driver.c_str());
  if (parts->system) parts->system->BeforeWindows();
  return std::unique_ptr<Desktop>(new Desktop(std::move(parts)));
}

const std::string& Desktop::VideoDriver() const { return parts_->driver; }

std::string Desktop::DescribeDisplays() const { return sdl::DescribeDisplays(); }

bool Desktop::Show(const DesktopOptions& options, std::string& error) {
  Parts& p = *parts_;
  p.windows = std::make_unique<ShowWindows>(options.windowed, options.display, p.system.get());
  if (!p.windows->Ok()) {
    error = "cannot open a window: " + p.windows->Error();
    return false;
  }
  // SDL starts text input by itself only when a keyboard is there at the start; on
  // Wayland a keyboard plugged in (or paired) later would then type nothing.
  SDL_StartTextInput();

  if (!options.mute) {
    p.audio = std::make_unique<AudioOutput>(options.volume);
    if (!p.audio->Ok()) {
      // The show goes on silent, with the same timing: tones still take their time.
      TellHostMessage("no sound (" + p.audio->Error() + "); going on without it");
      p.audio.reset();
    }
  }

  // A stop signal (os/stop_signals.h) ends the show at its next step: the host looks.
  os::CatchStopSignals();
  p.host = std::make_unique<SdlHost>(*p.windows, p.audio.get());
  p.host->TakePointerPresses(options.pointer);
  return true;
}

Host& Desktop::TheHost() { return *parts_->host; }

void Desktop::ReportLockTo(int fd) { parts_->host->ReportLockTo(fd); }

double Desktop::TimeOfDay() { return os::TimeOfDaySeconds(); }

}  // namespace vurn::sdl
