// vurn: the show, full screen, for a child at the keyboard.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/console.h"
#include "app/restarting_parent.h"
#include "app/vurn_options.h"
#include "app/vurn_run.h"
#include "platform/model/host_messages.h"
#include "platform/os/binary_stdio.h"
#include "platform/sdl/command_actions.h"
#include "platform/sdl/parent_watcher.h"

int main(int argc, char** argv) {
  vurn::app::UseStartingConsole();
  vurn::os::UseBinaryStdio();
  using namespace vurn::app;
  // What the desktop host has to say, in the program's one form: a line on stderr.
  vurn::SetHostMessageSink([](std::string_view sentence) {
    std::fprintf(stderr, "vurn: %.*s\n", static_cast<int>(sentence.size()), sentence.data());
  });
  // The window systems' own options, which this build has.
  const std::vector<vurn::sdl::CommandAction> actions = vurn::sdl::AllCommandActions();
  std::vector<ActionOption> actionOptions;
  for (const auto& a : actions) actionOptions.push_back({a.option, a.help});
  VurnOptions options;
  try {
    options = ParseVurnOptions(ArgumentsOf(argc, argv), actionOptions);
  } catch (const OptionError& e) {
    SayFailure("vurn: " + std::string(e.what()) + "\n");
    return 2;
  }
  if (options.help || options.version) {
    std::string error;
    if (SayOut(options.help ? VurnUsage(actionOptions) : "vurn " VURN_VERSION "\n", error))
      return 0;
    SayFailure("vurn: " + error + "\n");
    return 1;
  }
  if (!options.action.empty()) {
    const auto action = std::find_if(actions.begin(), actions.end(),
                                     [&](const auto& a) { return options.action == a.option; });
    std::string said;
    const int status = action->run(said);
    if (status == 0) {
      std::string error;
      if (!SayOut(said, error)) SayFailure("vurn: " + error + "\n");
    } else {
      SayFailure(said);
    }
    return status;
  }
  // The show runs in a child: a parent watches it and brings it back locked when a lock
  // ends without the three Esc (a crash, the X connection killed, the window destroyed).
  return RunRestarting(
      options.kidSecure,
      [&options](bool locked, int lockFd, bool again) {
        VurnOptions run = options;
        run.kidSecure = locked;
        std::string error;
        const int status = RunVurn(run, error, RunWatch{lockFd, again});
        if (!error.empty()) SayFailure("vurn: " + error + "\n");
        return status;
      },
      vurn::sdl::OpenParentWatchers);
}
