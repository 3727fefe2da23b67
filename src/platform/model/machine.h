// One machine: the model's parts and the host they run on. The service functions
// forward to the active machine; tests make a fresh one each.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/model/host.h"
#include "platform/model/key_queue.h"
#include "platform/model/random_source.h"
#include "platform/model/screen.h"
#include "platform/model/show_clock.h"
#include "platform/model/tone_timeline.h"

namespace vurn {

class Machine {
 public:
  // clockStartSeconds: the time of day, in seconds since midnight, when the show starts.
  Machine(Host& host, double clockStartSeconds);

  Screen screen;
  RandomSource random;
  ToneTimeline tones;
  KeyQueue keys;
  ShowClock clock;
  Host& host;
  std::uint64_t polls = 0;
  // Whether the show wants keyboard and mouse locked to it (Kid-Secure mode).
  bool kidSecureLock = false;
  const double clockStart;

  // Charges show time and lets the host catch up.
  void Charge(ShowTime amount);
  void ChargeDrawing(int pixelsWritten);
  void AdvanceTo(ShowTime when);

  // Writes "<polls> <show seconds> <event>" to the host's trace.
  void Trace(std::string_view event);

  static Machine& Active();

 private:
  friend class ActiveMachine;
  static Machine* active_;
};

// Makes a machine the active one for as long as it lives.
class ActiveMachine {
 public:
  explicit ActiveMachine(Machine& m);
  ~ActiveMachine();
  ActiveMachine(const ActiveMachine&) = delete;
  ActiveMachine& operator=(const ActiveMachine&) = delete;

 private:
  Machine* previous_;
};

}  // namespace vurn
