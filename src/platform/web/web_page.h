// What the host asks of the page's script (web_page.js): the JavaScript side of the
// browser host.
#pragma once

#include <cstdint>

extern "C" {
// Sleeps for `ms` milliseconds; with wakeOnKey a key going down ends it early. The
// show's call stack sleeps with it (Asyncify), and the page runs meanwhile. A frame the
// show drew before it goes on the canvas when due, at the latest as the sleep ends.
void vurn_page_sleep(double ms, int wakeOnKey);
// A tone was laid on the timeline: start in show nanoseconds, length in units, and
// the page's clock (performance.now(), ms) at which its start is due.
void vurn_page_tone(double start, int units, int hz, double dueMs);
// The show wants the keyboard locked to it (Kid-Secure mode), or no longer does.
void vurn_page_lock(int on);
// The picture changed: the page puts it on the canvas at `dueMs` on its clock
// (performance.now()), when the show's time of the change comes on the wall clock.
void vurn_page_frame(double dueMs);
// One finished trace line (UTF-8, without its newline).
void vurn_page_trace(const char* line, int length);
}
