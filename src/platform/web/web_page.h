// What the host asks of the page's script (web_page.js): the JavaScript side of the
// browser host.
#pragma once

#include <cstdint>

extern "C" {
// Sleeps for `ms` milliseconds; with wakeOnKey a key going down ends it early. The
// show's call stack sleeps with it (Asyncify), and the page runs meanwhile. With a frame
// asked for, a sleep of about a frame ends on the animation frame nearest its end, up to
// half a frame before it, and the page puts that frame first.
void vurn_page_sleep(double ms, int wakeOnKey);
// A tone was laid on the timeline: start in show nanoseconds, length in units, and
// the page's clock (performance.now(), ms) at which its start is due.
void vurn_page_tone(double start, int units, int hz, double dueMs);
// The show wants the keyboard locked to it (Kid-Secure mode), or no longer does.
void vurn_page_lock(int on);
// The picture changed: the page takes a frame on its next animation frame, the one that
// ends the show's sleep when that comes then.
void vurn_page_frame();
// One finished trace line (UTF-8, without its newline).
void vurn_page_trace(const char* line, int length);
}
