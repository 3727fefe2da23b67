// vurn: the show, full screen, for a child at the keyboard.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/vurn_options.h"
#include "app/vurn_run.h"

int main(int argc, char** argv) {
  using namespace vurn::app;
  VurnOptions options;
  try {
    options = ParseVurnOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const OptionError& e) {
    std::fprintf(stderr, "vurn: %s\n", e.what());
    return 2;
  }
  if (options.help) {
    std::fputs(VurnUsage().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("vurn %s\n", VURN_VERSION);
    return 0;
  }
  std::string error;
  const int status = RunVurn(options, error);
  if (!error.empty()) std::fprintf(stderr, "vurn: %s\n", error.c_str());
  return status;
}
