// vurn-sim: the show, headless and deterministic, for tests, screenshots and benchmarks.
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/binary_stdio.h"
#include "app/command_line.h"
#include "app/sim_options.h"
#include "app/sim_run.h"

int main(int argc, char** argv) {
  vurn::os::UseBinaryStdio();
  using namespace vurn::app;
  SimOptions options;
  try {
    options = ParseSimOptions(ArgumentsOf(argc, argv));
  } catch (const OptionError& e) {
    std::fprintf(stderr, "vurn-sim: %s\n", e.what());
    return 2;
  }
  if (options.help || options.version) {
    std::string error;
    if (PrintOut(options.help ? SimUsage() : "vurn-sim " VURN_VERSION "\n", error)) return 0;
    std::fprintf(stderr, "vurn-sim: %s\n", error.c_str());
    return 1;
  }
  std::string error;
  const int status = RunSimulation(std::move(options), error);
  if (!error.empty()) std::fprintf(stderr, "vurn-sim: %s\n", error.c_str());
  return status;
}
