/*
 * Moves the clock first and calls the host second, so the host finds the new time already set, and
 * keeps the pointer through which Active() reaches the current machine.
 */
#include "platform/model/machine.h"

#include <cassert>
#include <cstdio>
#include <string>

namespace vurn {

Machine* Machine::active_ = nullptr;

Machine::Machine(Host& h, double clockStartSeconds) : host(h), clockStart(clockStartSeconds) {}

void Machine::Charge(ShowTime amount) {
  clock.AdvanceBy(amount);
  host.TimePassed(*this);
}

void Machine::ChargeDrawing(int pixelsWritten) {
  Charge(cost::kDrawCall + cost::kPixelWrite * pixelsWritten);
}

void Machine::AdvanceTo(ShowTime when) {
  clock.AdvanceTo(when);
  host.TimePassed(*this);
}

void Machine::Trace(std::string_view event) {
  if (!host.Tracing()) return;
  const ShowTime now = clock.Now();
  // Time is split into whole seconds and microseconds, cut rather than rounded: 12 polls at 1.5
  // seconds start the line with "12 1.500000 ".
  char prefix[64];
  std::snprintf(prefix, sizeof prefix, "%llu %lld.%06lld ", static_cast<unsigned long long>(polls),
                static_cast<long long>(now / cost::kNanosPerSecond),
                static_cast<long long>((now % cost::kNanosPerSecond) / 1000));
  std::string line = prefix;
  line += event;
  host.TraceLine(line);
}

Machine& Machine::Active() {
  assert(active_ != nullptr && "no active machine");
  return *active_;
}

// Remembers the machine that was active before, so nested guards must end in reverse order.
ActiveMachine::ActiveMachine(Machine& m) : previous_(Machine::active_) { Machine::active_ = &m; }
ActiveMachine::~ActiveMachine() { Machine::active_ = previous_; }

}  // namespace vurn
