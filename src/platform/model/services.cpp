// The service functions, forwarding to the active machine and charging the show clock
// what each one costs (cost_model.h).
#include "platform/services.h"

#include <cmath>
#include <cstdio>

#include "platform/model/cost_model.h"
#include "platform/model/key_text.h"
#include "platform/model/machine.h"

namespace vurn {
namespace {

Machine& M() { return Machine::Active(); }

Point ToPixel(float x, float y) { return {RoundToWide(x), RoundToWide(y)}; }

}  // namespace

void SetScreenMode(int mode) {
  Machine& m = M();
  // Every value but kMode13h selects mode 12h; asking for the current mode again leaves no trace
  // and costs nothing.
  const ScreenMode wanted = mode == kMode13h ? ScreenMode::Vga13h : ScreenMode::Vga12h;
  if (!m.screen.SetMode(wanted)) return;
  m.Trace(mode == kMode13h ? "mode 13" : "mode 12");
  m.ChargeDrawing(0);
}

void ClearScreen() {
  Machine& m = M();
  m.screen.Clear();
  m.ChargeDrawing(0);
}

void DrawLine(float x1, float y1, float x2, float y2, int colour) {
  Machine& m = M();
  m.ChargeDrawing(m.screen.DrawLine(ToPixel(x1, y1), ToPixel(x2, y2), colour));
}

void DrawLine(float x2, float y2, int colour) {
  Machine& m = M();
  m.ChargeDrawing(m.screen.DrawLine(m.screen.CurrentPoint(), ToPixel(x2, y2), colour));
}

void DrawBox(float x1, float y1, float x2, float y2, int colour) {
  Machine& m = M();
  m.ChargeDrawing(m.screen.DrawBox(ToPixel(x1, y1), ToPixel(x2, y2), colour));
}

void DrawBox(float x2, float y2, int colour) {
  Machine& m = M();
  m.ChargeDrawing(m.screen.DrawBox(m.screen.CurrentPoint(), ToPixel(x2, y2), colour));
}

void FillBox(float x1, float y1, float x2, float y2, int colour) {
  Machine& m = M();
  m.ChargeDrawing(m.screen.FillBox(ToPixel(x1, y1), ToPixel(x2, y2), colour));
}

void FillBox(float x2, float y2, int colour) {
  Machine& m = M();
  m.ChargeDrawing(m.screen.FillBox(m.screen.CurrentPoint(), ToPixel(x2, y2), colour));
}

void SetPixel(float x, float y, int colour) {
  Machine& m = M();
  m.ChargeDrawing(m.screen.SetPixel(ToPixel(x, y), colour));
}

void LocateCursor(int row, int column) { M().screen.LocateCursor(row, column); }

void PrintText(std::string_view text) {
  Machine& m = M();
  // Charged character by character, so the clock moves on within a long text and an empty one
  // costs nothing.
  for (const char c : text) m.ChargeDrawing(m.screen.PrintChar(static_cast<unsigned char>(c)));
}

void PrintLine(std::string_view text) {
  PrintText(text);
  M().screen.NewLine();
}

void PrintNumber(std::int16_t n) {
  // A space stands in for the missing minus sign: 7 prints as " 7 " and -7 as "-7 ".
  std::string text = n < 0 ? "" : " ";
  text += std::to_string(n);
  text += ' ';
  PrintText(text);
}

void PrintNumberLine(std::int16_t n) {
  PrintNumber(n);
  M().screen.NewLine();
}

void PlayTone(std::int16_t hz, float ticks) {
  Machine& m = M();
  // Waits until less than two units of earlier tones remain. Queue must read the clock after this
  // wait, since the tone starts at the later of that time and the last tone's end. With ticks = 1
  // the length is 22 + 11 = 33 units.
  m.AdvanceTo(m.tones.ReadyAt(m.clock.Now()));
  const int units = ToneUnitsFor(ticks);
  const Tone tone = m.tones.Queue(m.clock.Now(), hz, units);
  m.Trace("tone " + std::to_string(hz) + " " + std::to_string(units));
  m.host.ToneQueued(tone);
}

std::string PollKey() {
  Machine& m = M();
  // The host gets the number of the poll about to happen, and runs before Pop so that a key it
  // queues now is returned by this same poll.
  m.host.BeforePoll(m, m.polls + 1);
  ++m.polls;
  std::string key = m.keys.Pop();
  if (!key.empty()) m.Trace("key " + KeyTextForTrace(key));
  return key;
}

void SleepSeconds(std::int32_t s) {
  Machine& m = M();
  // Eighteen ticks a second plus one for about every five seconds: 1 s gives 18 + 0, 5 s gives 90
  // + 1 = 91. Zero or negative s returns without waiting.
  const double ticks = 18.0 * s + RoundToWide(static_cast<float>(s) / 5.0f);
  if (ticks <= 0) return;
  const ShowTime until = m.clock.Now() + cost::Ticks(ticks);
  // The clock goes to the time the host returns, so a wait it ends early costs only the part that
  // passed.
  m.AdvanceTo(m.host.WaitForKeyDown(m, until));
}

float ClockSeconds() {
  Machine& m = M();
  const double elapsed = static_cast<double>(m.clock.Now()) / cost::kNanosPerSecond;
  // Cut down to whole hundredths, then wrapped at 8640000, one day: a start of 86399.5 s plus 1 s
  // elapsed makes 8640050, which wraps to 50 and returns 0.5.
  const double hundredths = std::floor((m.clockStart + elapsed) * 100.0);
  return static_cast<float>(std::fmod(hundredths, 8640000.0) / 100.0);
}

float Random() { return M().random.Next(); }

void Reseed(double x) {
  Machine& m = M();
  char text[48];
  // snprintf cuts off a number too long for the buffer, so a huge x shortens the trace text but
  // still reseeds in full.
  std::snprintf(text, sizeof text, "reseed %.2f", x);
  m.Trace(text);
  m.random.Reseed(x);
}

void BusyWait(int passes) {
  // Each pass only updates a scratch integer that nothing reads (the pacing delay's
  // pass: set it to 0, add 1, multiply by 22, add 222). The passes run for real
  // (volatile keeps them), but the show's speed comes from the clock charge below,
  // not from how fast this machine runs them.
  volatile std::int16_t scratch = 0;
  for (int i = 0; i < passes; ++i) {
    scratch = 0;
    scratch = static_cast<std::int16_t>(scratch + 1);
    scratch = static_cast<std::int16_t>(scratch * 22);
    scratch = static_cast<std::int16_t>(scratch + 222);
  }
  // Zero or negative passes skip the loop too, and must not reach Charge as a negative amount.
  if (passes > 0) M().Charge(cost::kBusyPass * passes);
}

void SetKidSecureLock(bool on) {
  Machine& m = M();
  m.kidSecureLock = on;
  m.Trace(on ? "kidsecure on" : "kidsecure off");
}

void TraceEvent(std::string_view event) { M().Trace(event); }

}  // namespace vurn
