// A key the simulator's script presses: at a keyboard poll (@P:KEY) or at a show time
// (T:KEY).
#pragma once

#include <cstdint>
#include <string>

#include "platform/model/cost_model.h"

namespace vurn::sim {

struct ScriptedKey {
  bool atPoll = false;
  std::uint64_t poll = 0;  // with atPoll
  ShowTime time = 0;       // without
  std::string text;        // "" for shift, ctrl and alt: they go down without a key text
  std::string spelled;     // as given on the command line, for messages
};

}  // namespace vurn::sim
