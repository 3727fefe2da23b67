// vurn: the show, full screen, for a child at the keyboard.
#include <cstdio>
#include <string>
#include <vector>

#include "app/binary_stdio.h"
#include "app/command_line.h"
#include "app/console.h"
#include "app/restarting_parent.h"
#include "app/vurn_options.h"
#include "app/vurn_run.h"
#ifndef _WIN32
#include "platform/sdl/wayland/gnome_shortcuts.h"
#endif

int main(int argc, char** argv) {
  vurn::app::UseStartingConsole();
  vurn::app::UseBinaryStdio();
  using namespace vurn::app;
  VurnOptions options;
  try {
    options = ParseVurnOptions(ArgumentsOf(argc, argv));
  } catch (const OptionError& e) {
    SayFailure("vurn: " + std::string(e.what()) + "\n");
    return 2;
  }
  if (options.help || options.version) {
    std::string error;
    if (SayOut(options.help ? VurnUsage() : "vurn " VURN_VERSION "\n", error)) return 0;
    SayFailure("vurn: " + error + "\n");
    return 1;
  }
  if (options.shortcuts != VurnOptions::Shortcuts::kUnchanged) {
#ifdef _WIN32
    // GNOME's answer is kept on a Linux desktop only; the Windows lock asks nobody.
    SayFailure("vurn: there is no GNOME on Windows: no answer to keep or forget\n");
    return 1;
#else
    using vurn::sdl::ShortcutsAnswer;
    std::string said;
    const int status = vurn::sdl::SetShortcutsAnswer(
        options.shortcuts == VurnOptions::Shortcuts::kAllow ? ShortcutsAnswer::kGranted
                                                            : ShortcutsAnswer::kNone,
        said);
    std::fputs(said.c_str(), status == 0 ? stdout : stderr);
    return status;
#endif
  }
  // The show runs in a child: a parent watches it and brings it back locked when a lock
  // ends without the three Esc (a crash, the X connection killed, the window destroyed).
  return RunRestarting(options.kidSecure, [&options](bool locked, int lockFd, bool again) {
    VurnOptions run = options;
    run.kidSecure = locked;
    std::string error;
    const int status = RunVurn(run, error, RunWatch{lockFd, again});
    if (!error.empty()) SayFailure("vurn: " + error + "\n");
    return status;
  });
}
