#include "app/vurn_run.h"

#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "app/command_line.h"
#include "app/run_show.h"
#include "app/trace_file.h"
#include "platform/model/machine.h"
#include "platform/sdl/audio_output.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/show_windows.h"
#include "platform/sdl/video_driver.h"

namespace vurn::app {
namespace {

using namespace vurn::sdl;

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
}

void OnSignal(int) { RequestStop(); }

void InstallSignalHandlers() {
#ifdef _WIN32
  // Windows' C library turns Ctrl+C (and Ctrl+Break) in the console into SIGINT.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
#else
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
#endif
}

// The local time of day, in seconds since midnight.
double LocalSecondsSinceMidnight() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now.tv_sec);  // Microsoft's, with its arguments the other way round
#else
  localtime_r(&now.tv_sec, &local);
#endif
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
}

// Which displays SDL was pointed at, for the error when none of them opens.
std::string DisplaysTried() {
  std::string tried;
  for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    tried += (tried.empty() ? "" : " and ") + std::string(name) + " " + Quoted(value);
  }
  return tried.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set" : "tried " + tried;
}

struct SdlSession {
  ~SdlSession() { SDL_Quit(); }
};

}  // namespace

int RunVurn(const VurnOptions& options, std::string& error, RunWatch watch) {
  TraceFile trace;
  // A restart's trace goes on after the one before.
  if (!options.traceFile.empty() && !trace.Open(options.traceFile, watch.again, error)) return 1;

  SetHints();
  ChooseVideoDriver();
  int init;
  {
    const QuietStderr quiet;
    init = SDL_Init(SDL_INIT_VIDEO);
  }
  if (init != 0) {
    error = "cannot open a display (" + DisplaysTried() + "): " + SDL_GetError();
    return 1;
  }
  const SdlSession session;
  // With no display SDL falls back to drawing nowhere, and the show would run unseen
  // for ever. Only when asked for by name (SDL_VIDEODRIVER) is that what is wanted.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  if ((std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      (asked == nullptr || std::strcmp(asked, driver) != 0)) {
    error = "cannot open a display (" + DisplaysTried() +
            "): no X11 or Wayland display to show the window on";
    return 1;
  }
  // On X11 the window's own shared-memory image is by far the cheapest way to show a
  // frame; SDL would otherwise put a renderer behind it, which on a machine without a
  // graphics card costs ten times as much. Elsewhere (Wayland) SDL needs that renderer.
  if (std::strcmp(driver, "x11") == 0) { SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0"); }
  if (options.listDisplays) {
    std::fputs(DescribeDisplays().c_str(), stdout);
    return 0;
  }
  ShowWindows window(options.windowed, options.display);
  if (!window.Ok()) {
    error = "cannot open a window: " + window.Error();
    return 1;
  }
  // SDL starts text input by itself only when a keyboard is there at the start; on
  // Wayland a keyboard plugged in (or paired) later would then type nothing.
  SDL_StartTextInput();

  std::unique_ptr<AudioOutput> audio;
  if (!options.mute) {
    audio = std::make_unique<AudioOutput>(options.volume);
    if (!audio->Ok()) {
      // The show goes on silent, with the same timing: tones still take their time.
      std::fprintf(stderr, "vurn: no sound (%s); going on without it\n", audio->Error().c_str());
      audio.reset();
    }
  }

  InstallSignalHandlers();
  SdlHost host(window, audio.get());
  // Flushed line by line: the trace is for watching the show as it runs.
  if (trace.IsOpen()) host.SetTraceSink(trace.Sink(true));
  host.ReportLockTo(watch.lockFd);
  Machine machine(host, LocalSecondsSinceMidnight());
  machine.Trace(std::string("video ") + driver);
  return RunShowOn(machine, {options.tail, options.kidSecure}).status;
}

}  // namespace vurn::app
