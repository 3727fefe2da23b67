// vurn-sim: the show, headless and deterministic, for tests, screenshots and benchmarks.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sim/sim_options.h"
#include "app/sim_run.h"

int main(int argc, char** argv) {
  using namespace vurn::sim;
  using vurn::app::RunSimulation;
  SimOptions options;
  try {
    options = ParseSimOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "vurn-sim: %s\n", e.what());
    return 2;
  }
  if (options.help) {
    std::fputs(SimUsage().c_str(), stdout);
    return 0;
  }
  std::string error;
  const int status = RunSimulation(options, error);
  if (!error.empty()) std::fprintf(stderr, "vurn-sim: %s\n", error.c_str());
  return status;
}
