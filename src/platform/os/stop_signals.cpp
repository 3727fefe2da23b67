#include "platform/os/stop_signals.h"

#include <atomic>
#include <cstring>

#include "platform/os/os_private.h"

namespace vurn::os {
namespace {

volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t atOnce = 0;  // how many EndAtOnce live

// The handler reads these while the program may be changing them: a slot is filled
// before it is marked used, and marked free before it is changed.
constexpr int kSlots = 8;
constexpr std::size_t kLongestPath = 4096;
struct Slot {
  volatile std::sig_atomic_t used = 0;
  char path[kLongestPath];
};
Slot slots[kSlots];

[[noreturn]] void EndNow() {
  for (Slot& s : slots) {
    if (s.used != 0) RemoveFileNow(s.path);
  }
  ExitNow(128 + stopSignal);
}

}  // namespace

void NoteStopSignal(int sig) {
  if (stopSignal == 0) stopSignal = sig;
  if (atOnce != 0) EndNow();
}

void CatchStopSignals() { InstallStopHandlers(NoteStopSignal); }

int StopSignal() { return stopSignal; }
int StopStatus() { return 128 + stopSignal; }
const volatile std::sig_atomic_t* StopSignalFlag() { return &stopSignal; }

EndAtOnce::EndAtOnce() {
  atOnce = atOnce + 1;
  // A signal that came just before: the handler saw no EndAtOnce, so it is ended here.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (stopSignal != 0) EndNow();
}

EndAtOnce::~EndAtOnce() { atOnce = atOnce - 1; }

bool RemoveOnStop(const std::string& path) {
  if (path.size() >= kLongestPath) return false;
  for (Slot& s : slots) {
    if (s.used != 0) continue;
    std::memcpy(s.path, path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    s.used = 1;
    return true;
  }
  return false;
}

void KeepOnStop(const std::string& path) {
  for (Slot& s : slots) {
    if (s.used != 0 && path == s.path) s.used = 0;
  }
}

}  // namespace vurn::os
