// vurn-soak: the whole show in show time for as long as you like, with a child at the
// keyboard, watching that nothing builds up: heap and resident memory stay flat and the
// stack never gets deeper than it was in the first minutes.
//
// It runs exactly what vurn-sim runs: the simulator's own host with a script of keys,
// started through the one entry point every program uses. The soak only watches (the
// trace and the show clock, through the host's sinks): it neither trims nor feeds
// anything, so what it measures is what users run.
//
// Two kinds of run:
//   toddler  the show in Kid-Secure mode from the start (as vurn --kid-secure), keys as
//            a small child types them: bursts of 2 to 8 keys, chords, pauses; now and
//            then one or two Esc presses, and at times the three that leave Kid-Secure
//            mode, followed by Space to go back into it;
//   held     for each phase, its letter pressed during the title and then no key at all,
//            so the phase restarts itself for the whole run.
//
// The key script is written before the show starts, so the Esc presses must not end the
// show: in normal mode Esc is the farewell. Every Esc run therefore comes after a quiet
// spell long enough for any tone sweep to end and the queue to empty, so each Esc is
// read at once and counted; a run of one or two is followed by an ordinary key that
// resets the count, and a run of three by Space, which locks the show again. A show
// that exits anyway is a failure.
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
#include "platform/sim/scripted_key.h"
#include "platform/sim/sim_host.h"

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
const char* const kEvents[] = {"key",   "tone",         "delay",         "scheduler",
                               "phase", "kidsecure on", "kidsecure off", "farewell",
                               "mode",  "reseed",       "title",         "exit"};
constexpr std::size_t kEventCount = std::size(kEvents);
constexpr std::size_t kMaxSamples = 64;

struct RunReport {
  std::string name;
  ShowTime showTime = 0;
  double wallSeconds = 0;
  std::uint64_t polls = 0;
  std::uint64_t keysPressed = 0, escRuns = 0, unlocks = 0;  // as the script has them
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

// A small child at the keyboard, written down before the show starts as the script
// vurn-sim takes (--key T:KEY): bursts of keys, chords, pauses, and the Esc runs
// described at the top.
class ToddlerScript {
 public:
  ToddlerScript(std::uint64_t seed, ShowTime until) : random_(seed) {
    ShowTime t = FromSeconds(Between(2.0, 4.0));  // after the title has begun
    while (t < until) {
      const int pick = Uniform(100);
      if (pick < 6) {
        t = EscRun(t, Uniform(4) == 0 ? 3 : 1 + Uniform(2));
      } else if (pick < 16) {
        // A chord: two or three keys within a few milliseconds (a palm on the keys).
        const int n = 2 + Uniform(2);
        for (int i = 0; i < n; ++i) Press(t + FromSeconds(0.002 * i), OrdinaryKey());
        t += FromSeconds(Between(0.3, 2.0));
      } else {
        t = Burst(t);
      }
    }
  }

  std::vector<vurn::sim::ScriptedKey> Take() { return std::move(keys_); }
  std::uint64_t EscRuns() const { return escRuns_; }
  std::uint64_t Unlocks() const { return unlocks_; }

 private:
  // 1 to 8 keys at 1 to 10 a second, then a pause; returns when the next may come.
  ShowTime Burst(ShowTime t) {
    const int n = 1 + Uniform(8);
    for (int i = 0; i < n; ++i) {
      Press(t, OrdinaryKey());
      t += FromSeconds(Between(0.1, 1.0));
    }
    return t + FromSeconds(Between(0.5, 5.0));
  }

  // A quiet spell first: a Kid-Secure tone sweep takes 0.45 s and eats up to three
  // waiting keys, so four seconds empty even a full queue. Then each Esc is read at
  // once (Esc makes no sound), and the key after the run is read as a key of its own.
  ShowTime EscRun(ShowTime t, int presses) {
    t += FromSeconds(Between(4.0, 6.0));
    for (int i = 0; i < presses; ++i) {
      Press(t, std::string(1, vurn::kEsc));
      t += FromSeconds(Between(0.2, 0.5));
    }
    ++escRuns_;
    if (presses == 3) {
      // Normal mode after the banner (0.4 s): up to a minute of keys without Esc (their
      // Space, if any, locks the show again early), then a quiet spell and Space.
      ++unlocks_;
      t += FromSeconds(Between(1.0, 2.0));
      const ShowTime normalUntil = t + FromSeconds(Between(0.0, 60.0));
      while (t < normalUntil) t = Burst(t);
      t += FromSeconds(2.0);
      Press(t, " ");
    } else {
      t += FromSeconds(Between(0.3, 1.0));
      Press(t, OrdinaryKey());
    }
    return t + FromSeconds(Between(1.0, 3.0));
  }

  std::string OrdinaryKey() {
    static const std::vector<std::string> others = {"A",
                                                    "K",
                                                    "Y",
                                                    "Z",
                                                    "7",
                                                    "0",
                                                    "\r",
                                                    "\t",
                                                    "\b",
                                                    "",  // "" is Shift: no key text
                                                    vurn::ExtendedKey(59),
                                                    vurn::ExtendedKey(71),
                                                    vurn::ExtendedKey(83)};
    static const std::vector<std::string> arrows = {vurn::ExtendedKey(72), vurn::ExtendedKey(75),
                                                    vurn::ExtendedKey(77), vurn::ExtendedKey(80)};
    const int pick = Uniform(100);
    if (pick < 40) return std::string(1, static_cast<char>('a' + Uniform(25)));
    if (pick < 48) return "z";
    if (pick < 56) return "+";
    if (pick < 64) return "-";
    if (pick < 72) return " ";
    if (pick < 84)
      return arrows[static_cast<std::size_t>(Uniform(static_cast<int>(arrows.size())))];
    return others[static_cast<std::size_t>(Uniform(static_cast<int>(others.size())))];
  }

  void Press(ShowTime t, std::string text) {
    vurn::sim::ScriptedKey k;
    k.time = t;
    k.text = vurn::sim::ScriptedText(text);
    keys_.push_back(std::move(k));
  }

  int Uniform(int n) { return std::uniform_int_distribution(0, n - 1)(random_); }
  double Between(double a, double b) { return std::uniform_real_distribution(a, b)(random_); }

  std::mt19937_64 random_;
  std::vector<vurn::sim::ScriptedKey> keys_;
  std::uint64_t escRuns_ = 0, unlocks_ = 0;
};

// What the soak watches, through the sinks every simulator run offers: the trace lines
// (counted by event) and the show clock (memory sampled once an interval, the stack's
// depth every time). Nothing here touches the machine.
class Watcher {
 public:
  Watcher(RunReport& report, ShowTime sampleEvery) : report_(report), sampleEvery_(sampleEvery) {
    nextSampleAt_ = sampleEvery_;
  }

  void OnTime(const vurn::Machine& m) {
    NoteStack();
    const ShowTime now = m.clock.Now();
    while (nextSampleAt_ <= now && report_.samples.size() < kMaxSamples) {
      report_.samples.push_back({ToSeconds(nextSampleAt_) / 3600, HeapInUse(), ResidentBytes()});
      nextSampleAt_ += sampleEvery_;
    }
  }

  void OnTrace(std::string_view line) {
    NoteStack();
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
  RunReport& report_;
  const ShowTime sampleEvery_;
  ShowTime nextSampleAt_;
  bool afterScheduler_ = false;
};

// Runs one show until `showTime` on the simulator's host with these keys, and fills in
// its report.
[[gnu::noinline]] void RunOne(RunReport& report, ShowTime showTime,
                              std::vector<vurn::sim::ScriptedKey> keys, bool kidSecure,
                              const std::string& tail) {
  const auto stackBase = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  lowestFrame = UINTPTR_MAX;
  report.keysPressed = keys.size();
  report.samples.reserve(kMaxSamples);
  Watcher watcher(report, std::max<ShowTime>(showTime / 24, kSecond));
  vurn::sim::SimHost host(std::move(keys), std::nullopt, showTime);
  host.SetTraceSink([&](std::string_view line) { watcher.OnTrace(line); });
  host.SetTimeSink([&](vurn::Machine& m) { watcher.OnTime(m); });
  vurn::Machine machine(host, 0);
  const auto start = std::chrono::steady_clock::now();
  report.exited = !vurn::app::RunShowOn(machine, {tail, kidSecure}).hostStopped;
  report.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    } catch (const std::logic_error&) { Usage("bad value for " + a); }
  }
  return o;
}

std::string Mib(std::size_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

// Memory must not grow once the show has settled: the samples from `settled` on (hour 2
// of a day's run: the title, every phase and a few thousand keys are behind it) must
// stay within a fixed amount of each other.
void CheckFlat(RunReport& r, const Options& o, ShowTime settled) {
  if (!kHeapWatched) return;
  std::size_t low = SIZE_MAX, high = 0, n = 0;
  for (const Sample& s : r.samples) {
    if (s.showHours * 3600 < ToSeconds(settled)) continue;
    low = std::min(low, s.heap);
    high = std::max(high, s.heap);
    ++n;
  }
  if (n >= 2 && high - low > o.maxHeapGrowth) {
    r.failure = "heap in use moved by " + std::to_string(high - low) + " bytes after " +
                std::to_string(ToSeconds(settled) / 3600).substr(0, 4) + " h";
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
  std::printf("  keys in the script %llu, Esc runs %llu (%llu of three, leaving Kid-Secure mode)\n",
              static_cast<unsigned long long>(r.keysPressed),
              static_cast<unsigned long long>(r.escRuns),
              static_cast<unsigned long long>(r.unlocks));
  std::printf(
      "  keys read %llu, tones %llu, delay changes %llu, Kid-Secure on %llu / off %llu,"
      " farewells %llu\n",
      count("key"), count("tone"), count("delay"), count("kidsecure on"), count("kidsecure off"),
      count("farewell"));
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
              stack.rlim_cur == RLIM_INFINITY
                  ? "unlimited"
                  : (std::to_string(stack.rlim_cur / 1024) + " KiB").c_str());
  std::vector<RunReport> reports;
  const auto wallStart = std::chrono::steady_clock::now();

  if (o.hours > 0) {
    RunReport& r = reports.emplace_back();
    r.name = "toddler";
    const ShowTime length = FromSeconds(o.hours * 3600);
    ToddlerScript script(o.seed, length);
    r.escRuns = script.EscRuns();
    r.unlocks = script.Unlocks();
    RunOne(r, length, script.Take(), true, o.tail);
    if (r.exited) r.failure = "the show exited";
    // Locked at the start and again after each time the three Esc unlocked it.
    if (r.Count("kidsecure off") != r.unlocks || r.Count("kidsecure on") != r.unlocks + 1) {
      r.failure = "Kid-Secure mode on " + std::to_string(r.Count("kidsecure on")) + " and off " +
                  std::to_string(r.Count("kidsecure off")) + " times; the script unlocks it " +
                  std::to_string(r.unlocks) + " times";
    }
    CheckFlat(r, o, length / 12);
    Print(r, true);
  }
  for (const char letter : o.phases) {
    if (o.heldMinutes <= 0) break;
    if (letter < 'a' || letter > 'y') Usage(std::string("no phase ") + letter);
    RunReport& r = reports.emplace_back();
    r.name = std::string("held ") + letter;
    // The letter is waiting at the title's first step; from then on no key at all.
    vurn::sim::ScriptedKey held;
    held.atPoll = true;
    held.poll = 1;
    held.text = vurn::sim::ScriptedText(std::string(1, letter));
    const ShowTime length = static_cast<ShowTime>(o.heldMinutes * kMinute);
    RunOne(r, length, {held}, false, o.tail);
    // Held from its first start to the stop: no other phase, never the scheduler.
    std::uint64_t others = 0;
    for (int i = 0; i < 26; ++i) {
      if (i != letter - 'a') others += r.phaseStarts[i];
    }
    if (r.exited) r.failure = "the show exited";
    if (r.phaseStarts[letter - 'a'] == 0 || others != 0) r.failure = "another phase ran";
    if (r.Count("scheduler") != 0) r.failure = "the scheduler ran";
    CheckFlat(r, o, length / 12);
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
  std::printf(
      "total: show %.2f h in %.1f s wall (%.0f show s per wall s), peak rss %s, "
      "deepest stack %zu B: %s\n",
      ToSeconds(showTotal) / 3600, wall, ToSeconds(showTotal) / wall,
      Mib(static_cast<std::size_t>(usage.ru_maxrss) * 1024).c_str(),
      static_cast<std::size_t>(deepest), status == 0 ? "ok" : "FAILED");
  return status;
}
