// The platform services the show is written against: display, tone, keyboard, clock,
// random source. Free functions, forwarding to the active machine (platform/model/machine.h).
// Program control and the phases see the machine only through these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/model/rounding.h"

namespace vurn {

// ---- Display -------------------------------------------------------------------------
// Modes are named by their BIOS numbers: 12 (640x480, 16 colours), 13 (320x200, 256).
inline constexpr int kMode12h = 12;
inline constexpr int kMode13h = 13;

// Does nothing at all when `mode` is already set; otherwise clears the screen, loads the
// palette, homes the text cursor and puts the current point at the centre.
void SetScreenMode(int mode);
// All pixels colour 0, text cursor at row 1, column 1, current point at the centre.
void ClearScreen();

// Coordinates may be reals; they are rounded to pixels ties-to-even. The three-argument
// forms start at the current point. Colours are reduced to what the mode shows.
void DrawLine(float x1, float y1, float x2, float y2, int colour);
void DrawLine(float x2, float y2, int colour);
void DrawBox(float x1, float y1, float x2, float y2, int colour);
void DrawBox(float x2, float y2, int colour);
void FillBox(float x1, float y1, float x2, float y2, int colour);
void FillBox(float x2, float y2, int colour);
void SetPixel(float x, float y, int colour);

void LocateCursor(int row, int column);
void PrintText(std::string_view text);
void PrintLine(std::string_view text);
// " 3000 ", "-7 ": a blank or the sign, the digits, one trailing blank.
void PrintNumber(std::int16_t n);
void PrintNumberLine(std::int16_t n);

// ---- Tone, keyboard, clock, random source -------------------------------------------
// Waits until less than 2 units of earlier tones remain, then queues this one and returns.
void PlayTone(std::int16_t hz, float ticks);
// The next waiting key text, or "" when none is waiting. Never waits.
std::string PollKey();
// 18*s + round(s/5) clock ticks, or until the next key goes down (that key stays queued).
void SleepSeconds(std::int32_t s);
// Seconds since midnight, to the hundredth.
float ClockSeconds();
float Random();
void Reseed(double x);

// A busy wait of `passes` passes (none for 0 or less): it only takes time.
void BusyWait(int passes);

// Kid-Secure mode went on or off: the host locks the keyboard and mouse to the show
// while it is on (and the trace shows "kidsecure on" / "kidsecure off").
void SetKidSecureLock(bool on);

// An event for the trace ("phase K", "scheduler", ...): see the simulator's trace format.
void TraceEvent(std::string_view event);

}  // namespace vurn
