// The browser program: the page's command line, a machine on the browser host and the
// show. The page's interface itself (keys, frames, the test interface) is the host's,
// platform/web/page_interface.cpp; this is only the wiring it leaves to the program.
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "app/run_show.h"
#include "app/sim_options.h"
#include "platform/sim/sim_host.h"
#include "platform/web/page_interface.h"

namespace vurn::web {

int RunPageShow(const std::vector<std::string>& words, bool tracing) {
  const app::Arguments args(words.begin(), words.end());
  app::SimOptions parsed;
  try {
    parsed = app::ParseSimOptions(args);
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "vurn: %s\n", e.what());
    return 2;
  }
  // Keys and stops as the simulator plays them, for the test interface. Without any,
  // the show goes on for as long as the page is open: the simulator's default stop
  // after an hour is for scripts.
  std::unique_ptr<Host> script;
  if (!parsed.keys.empty() || parsed.polls || parsed.seconds != app::kDefaultStop)
    script = std::make_unique<sim::SimHost>(parsed.keys, parsed.polls, parsed.seconds);
  Machine& machine = BeginShow(tracing, std::move(script), parsed.clockSeconds);
  return app::RunShowOn(machine, {parsed.tail, parsed.kidSecure}).status;
}

}  // namespace vurn::web
