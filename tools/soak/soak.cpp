// vurn-soak: the whole show in show time for as long as you like, with a child at the
// keyboard, watching that nothing builds up: heap and resident memory stay flat and the
// stack never gets deeper than it was in the first minutes.
//
// Two kinds of run:
//   random  the show from its title, a random key every few seconds of show time
//           (letters, z, + and -, Space, arrows and other keys; runs of Esc presses while
//           Kid-Secure mode is on);
//   held    for each phase, its letter pressed during the title and then no key at all,
//           so the phase restarts itself for the whole run.
//
// Esc in normal mode would end the show through the farewell, so the key generator only
// presses Esc while Kid-Secure mode is on and no other key is waiting: the next reader of
// the queue is then the Kid-Secure key handling (or one of its discarding reads), never
// the normal-mode step routine. A show that exits anyway is a failure.
//
// Exit status: 0 when every check held, 1 when one failed, 2 on a bad option.
#include <sys/resource.h>
#include <unistd.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/run_show.h"
#include "control/shared_state.h"
#include "platform/model/host.h"
#include "platform/model/key_text.h"
#include "platform/model/machine.h"

namespace {

using vurn::ShowTime;
namespace cost = vurn::cost;

constexpr ShowTime kSecond = cost::kNanosPerSecond;
constexpr ShowTime kMinute = 60 * kSecond;

ShowTime FromSeconds(double s) { return static_cast<ShowTime>(s * kSecond); }
double ToSeconds(ShowTime t) { return static_cast<double>(t) / kSecond; }

// The deepest the stack has been, as the lowest frame address seen (it grows down).
std::uintptr_t lowestFrame = UINTPTR_MAX;

[[gnu::noinline]] void NoteStack() {
  const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  lowestFrame = std::min(lowestFrame, frame);
}

// Heap in use: small blocks from the arena and large ones mapped on their own. Under
// AddressSanitizer the allocator is its own and this reads 0: the heap is not watched
// there (LeakSanitizer checks at exit instead).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapWatched = false;
#else
constexpr bool kHeapWatched = true;
#endif

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// What one run saw.
struct Sample {
  double showHours;
  std::size_t heap, resident;
};

// The trace events counted. The counters are fixed arrays and the samples are reserved
// before the show starts, so the soak's own bookkeeping takes nothing from the heap while
// the show runs and every byte the heap moves is the show's.
const char* const kEvents[] = {"key",   "tone",          "delay",          "scheduler",
                               "phase", "kidsecure on", "kidsecure off", "farewell",
                               "mode",  "reseed",        "title",          "exit"};
constexpr std::size_t kEventCount = std::size(kEvents);
constexpr std::size_t kMaxSamples = 64;

struct RunReport {
  std::string name;
  ShowTime showTime = 0;
  double wallSeconds = 0;
  std::uint64_t polls = 0;
  std::uint64_t keysPressed = 0, keysDropped = 0, escWithheld = 0;
  std::uint64_t events[kEventCount] = {};
  std::uint64_t phaseStarts[26] = {}, scheduledStarts[26] = {};  // by letter A..Z
  std::vector<Sample> samples;
  std::uintptr_t deepestBytes = 0;
  bool exited = false;
  std::string failure;

  std::uint64_t Count(std::string_view event) const {
    for (std::size_t i = 0; i < kEventCount; ++i) {
      if (event == kEvents[i]) return events[i];
    }
    return 0;
  }
};

// A child at the keyboard: a key every few seconds of show time.
class SoakHost : public vurn::Host {
 public:
  SoakHost(RunReport& report, ShowTime stopAt, bool keys, std::uint64_t seed,
           ShowTime sampleEvery)
      : report_(report), stopAt_(stopAt), keys_(keys), random_(seed), sampleEvery_(sampleEvery) {
    nextKeyAt_ = keys_ ? NextGap() : INT64_MAX;
    nextSampleAt_ = sampleEvery_;
  }

  void TimePassed(vurn::Machine& m) override {
    NoteStack();
    const ShowTime now = m.clock.Now();
    while (nextKeyAt_ <= now) PressNextKey(m);
    while (nextSampleAt_ <= now && report_.samples.size() < kMaxSamples) {
      report_.samples.push_back({ToSeconds(nextSampleAt_) / 3600, HeapInUse(), ResidentBytes()});
      nextSampleAt_ += sampleEvery_;
    }
    if (now >= stopAt_) throw vurn::HostStop{0};
  }

  void BeforePoll(vurn::Machine&, std::uint64_t) override { NoteStack(); }

  ShowTime WaitForKeyDown(vurn::Machine& m, ShowTime until) override {
    NoteStack();
    ShowTime end = std::min(until, stopAt_);
    if (nextKeyAt_ > m.clock.Now()) end = std::min(end, nextKeyAt_);
    return std::max(end, m.clock.Now());
  }

  bool Tracing() const override { return true; }
  void TraceLine(std::string_view line) override {
    // "<poll> <seconds> <event> [args]"
    const auto a = line.find(' '), b = line.find(' ', a + 1);
    const std::string_view event = line.substr(b + 1);
    const std::string_view name = event.substr(0, event.find(' '));
    // Kid-Secure on and off are told apart; every other event counts by its name.
    const std::string_view counted = name == "kidsecure" ? event : name;
    for (std::size_t i = 0; i < kEventCount; ++i) {
      if (counted == kEvents[i]) ++report_.events[i];
    }
    if (name == "phase" && event.back() >= 'A' && event.back() <= 'Z') {
      const int letter = event.back() - 'A';
      ++report_.phaseStarts[letter];
      if (afterScheduler_) ++report_.scheduledStarts[letter];
    }
    afterScheduler_ = name == "scheduler";
  }

 private:
  ShowTime NextGap() {
    // Inside a run of Esc presses the presses come quickly; otherwise every 1 to 5 s.
    if (escRunLeft_ > 0) return FromSeconds(std::uniform_real_distribution(0.1, 0.5)(random_));
    return FromSeconds(std::uniform_real_distribution(1.0, 5.0)(random_));
  }

  std::string OrdinaryKey() {
    static const std::vector<std::string> others = {
        "A", "K", "Y", "Z", "7", "0", "\r", "\t", "\b", "",  // "" is Shift: no key text
        vurn::ExtendedKey(59), vurn::ExtendedKey(71), vurn::ExtendedKey(83)};
    static const std::vector<std::string> arrows = {
        vurn::ExtendedKey(72), vurn::ExtendedKey(75), vurn::ExtendedKey(77),
        vurn::ExtendedKey(80)};
    const int pick = std::uniform_int_distribution(0, 99)(random_);
    if (pick < 40) return std::string(1, static_cast<char>('a' + Uniform(25)));
    if (pick < 48) return "z";
    if (pick < 56) return "+";
    if (pick < 64) return "-";
    if (pick < 72) return " ";
    if (pick < 84) return arrows[Uniform(arrows.size())];
    return others[Uniform(others.size())];
  }

  std::size_t Uniform(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }

  void PressNextKey(vurn::Machine& m) {
    const bool kidSecure = vurn::shared.kidSecure == 1;
    if (escRunLeft_ == 0 && kidSecure && std::uniform_int_distribution(0, 9)(random_) < 4) {
      static const int runLengths[] = {1, 2, 3, 3, 3, 4};
      escRunLeft_ = runLengths[Uniform(std::size(runLengths))];
    }
    if (escRunLeft_ > 0) {
      --escRunLeft_;
      if (kidSecure && m.keys.Size() == 0) {
        Push(m, std::string(1, vurn::kEsc));
      } else {
        ++report_.escWithheld;  // normal mode again, or another key still waiting
      }
    } else {
      Push(m, OrdinaryKey());
    }
    nextKeyAt_ += NextGap();
  }

  void Push(vurn::Machine& m, std::string text) {
    ++report_.keysPressed;
    if (!text.empty() && !m.keys.Push(std::move(text))) ++report_.keysDropped;
  }

  RunReport& report_;
  const ShowTime stopAt_;
  const bool keys_;
  std::mt19937_64 random_;
  const ShowTime sampleEvery_;
  ShowTime nextKeyAt_, nextSampleAt_;
  int escRunLeft_ = 0;
  bool afterScheduler_ = false;
};

// Runs one show until `showTime` and fills in its report.
[[gnu::noinline]] void RunOne(RunReport& report, ShowTime showTime, bool keys, std::uint64_t seed,
                              const std::string& tail, char heldLetter) {
  const auto stackBase = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  lowestFrame = UINTPTR_MAX;
  const ShowTime sampleEvery = std::max<ShowTime>(showTime / 24, kSecond);
  report.samples.reserve(kMaxSamples);
  SoakHost host(report, showTime, keys, seed, sampleEvery);
  vurn::Machine machine(host, 0);
  if (heldLetter != 0) {
    // The letter is waiting at the title's fifth step; from then on no key at all.
    machine.keys.Push(std::string(1, heldLetter));
  }
  const auto start = std::chrono::steady_clock::now();
  report.exited = !vurn::app::RunShowOn(machine, {tail}).hostStopped;
  report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  report.showTime = machine.clock.Now();
  report.polls = machine.polls;
  report.deepestBytes = stackBase > lowestFrame ? stackBase - lowestFrame : 0;
}

struct Options {
  double hours = 24;
  double heldMinutes = 60;
  std::uint64_t seed = 1;
  std::string tail;
  std::string phases = "abcdefghijklmnopqrstuvwxy";
  std::size_t maxHeapGrowth = 256 * 1024;
  std::size_t maxStackBytes = 64 * 1024;
};

[[noreturn]] void Usage(const std::string& error) {
  std::fprintf(stderr,
               "vurn-soak: %s\n"
               "usage: vurn-soak [--hours H] [--held-minutes M] [--phases LETTERS] [--seed N]\n"
               "                 [--max-stack BYTES] [--max-heap-growth BYTES] [-- TAIL]\n",
               error.c_str());
  std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) Usage(a + " needs a value");
      return argv[++i];
    };
    try {
      if (a == "--hours") {
        o.hours = std::stod(value());
      } else if (a == "--held-minutes") {
        o.heldMinutes = std::stod(value());
      } else if (a == "--phases") {
        o.phases = value();
      } else if (a == "--seed") {
        o.seed = std::stoull(value());
      } else if (a == "--max-stack") {
        o.maxStackBytes = std::stoull(value());
      } else if (a == "--max-heap-growth") {
        o.maxHeapGrowth = std::stoull(value());
      } else if (a == "--") {
        for (++i; i < argc; ++i) {
          if (!o.tail.empty()) o.tail += ' ';
          o.tail += argv[i];
        }
      } else {
        Usage("unknown option " + a);
      }
    } catch (const std::logic_error&) {
      Usage("bad value for " + a);
    }
  }
  return o;
}

std::string Mib(std::size_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

// Memory must not grow once the show has settled: the first sample is taken after the
// title and a few phases have run, and every later one must stay close to it.
void CheckFlat(RunReport& r, const Options& o) {
  if (!kHeapWatched || r.samples.size() < 2) return;
  std::size_t low = SIZE_MAX, high = 0;
  for (const Sample& s : r.samples) {
    low = std::min(low, s.heap);
    high = std::max(high, s.heap);
  }
  if (high - low > o.maxHeapGrowth) {
    r.failure = "heap in use moved by " + std::to_string(high - low) + " bytes";
  }
}

void Print(const RunReport& r, bool details) {
  const double show = ToSeconds(r.showTime);
  std::printf("%-8s show %9.1f s (%6.2f h)  wall %7.2f s  show/wall %7.1f  polls %llu  stack %zu B",
              r.name.c_str(), show, show / 3600, r.wallSeconds, show / r.wallSeconds,
              static_cast<unsigned long long>(r.polls), static_cast<std::size_t>(r.deepestBytes));
  if (!r.samples.empty()) {
    std::size_t lowHeap = SIZE_MAX, highHeap = 0, lowRss = SIZE_MAX, highRss = 0;
    for (const Sample& s : r.samples) {
      lowHeap = std::min(lowHeap, s.heap);
      highHeap = std::max(highHeap, s.heap);
      lowRss = std::min(lowRss, s.resident);
      highRss = std::max(highRss, s.resident);
    }
    if (kHeapWatched) std::printf("  heap %zu..%zu B", lowHeap, highHeap);
    std::printf("  rss %s..%s", Mib(lowRss).c_str(), Mib(highRss).c_str());
  }
  std::printf("%s\n", r.failure.empty() ? "" : ("  FAILED: " + r.failure).c_str());
  if (!details) return;
  auto count = [&](const char* e) { return static_cast<unsigned long long>(r.Count(e)); };
  std::printf("  keys pressed %llu, dropped by a full queue %llu, Esc withheld %llu\n",
              static_cast<unsigned long long>(r.keysPressed),
              static_cast<unsigned long long>(r.keysDropped),
              static_cast<unsigned long long>(r.escWithheld));
  std::printf("  keys read %llu, tones %llu, delay changes %llu, Kid-Secure on %llu / off %llu,"
              " farewells %llu\n",
              count("key"), count("tone"), count("delay"), count("kidsecure on"),
              count("kidsecure off"), count("farewell"));
  std::printf("  phase starts (by the scheduler):");
  for (int letter = 0; letter < 26; ++letter) {
    if (r.phaseStarts[letter] == 0) continue;
    std::printf(" %c %llu (%llu)", 'A' + letter,
                static_cast<unsigned long long>(r.phaseStarts[letter]),
                static_cast<unsigned long long>(r.scheduledStarts[letter]));
  }
  std::printf("\n  memory by show hour:");
  for (const Sample& s : r.samples) {
    std::printf(" [%.2f h", s.showHours);
    if (kHeapWatched) std::printf(" heap %zu", s.heap);
    std::printf(" rss %s]", Mib(s.resident).c_str());
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  rlimit stack{};
  getrlimit(RLIMIT_STACK, &stack);
  std::printf("vurn-soak: seed %llu, stack limit %s\n", static_cast<unsigned long long>(o.seed),
              stack.rlim_cur == RLIM_INFINITY ? "unlimited"
                                              : (std::to_string(stack.rlim_cur / 1024) + " KiB").c_str());
  std::vector<RunReport> reports;
  const auto wallStart = std::chrono::steady_clock::now();

  if (o.hours > 0) {
    RunReport& r = reports.emplace_back();
    r.name = "random";
    RunOne(r, FromSeconds(o.hours * 3600), true, o.seed, o.tail, 0);
    if (r.exited) r.failure = "the show exited";
    CheckFlat(r, o);
    Print(r, true);
  }
  for (const char letter : o.phases) {
    if (o.heldMinutes <= 0) break;
    if (letter < 'a' || letter > 'y') Usage(std::string("no phase ") + letter);
    RunReport& r = reports.emplace_back();
    r.name = std::string("held ") + letter;
    RunOne(r, static_cast<ShowTime>(o.heldMinutes * kMinute), false, o.seed, o.tail, letter);
    // Held from its first start to the stop: no other phase, never the scheduler.
    std::uint64_t others = 0;
    for (int i = 0; i < 26; ++i) {
      if (i != letter - 'a') others += r.phaseStarts[i];
    }
    if (r.exited) r.failure = "the show exited";
    if (r.phaseStarts[letter - 'a'] == 0 || others != 0) r.failure = "another phase ran";
    if (r.Count("scheduler") != 0) r.failure = "the scheduler ran";
    CheckFlat(r, o);
    Print(r, false);
  }

  int status = 0;
  std::uintptr_t deepest = 0;
  for (const RunReport& r : reports) {
    deepest = std::max(deepest, r.deepestBytes);
    if (!r.failure.empty()) status = 1;
  }
  if (deepest > o.maxStackBytes) {
    std::printf("FAILED: the stack reached %zu bytes (at most %zu allowed)\n",
                static_cast<std::size_t>(deepest), o.maxStackBytes);
    status = 1;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  ShowTime showTotal = 0;
  for (const RunReport& r : reports) showTotal += r.showTime;
  std::printf("total: show %.2f h in %.1f s wall (%.0f show s per wall s), peak rss %s, "
              "deepest stack %zu B: %s\n",
              ToSeconds(showTotal) / 3600, wall, ToSeconds(showTotal) / wall,
              Mib(static_cast<std::size_t>(usage.ru_maxrss) * 1024).c_str(),
              static_cast<std::size_t>(deepest), status == 0 ? "ok" : "FAILED");
  return status;
}
