// Where vurn's own words go. On Linux, a program's standard output and error lead to the
// terminal it was started from, or wherever its caller sent them. vurn.exe on Windows is
// a windowed program (no console window opens behind the show), so Windows gives it no
// console of its own: the console of whoever started it, if any, is taken here instead,
// and with none at all what ends the program goes into a message box.
#pragma once

#include <string>

namespace vurn::app {

// Connects standard output and error, where they lead nowhere, to the console of the
// program that started this one (a command prompt), if that has one. Nothing to do
// outside Windows.
void UseStartingConsole();

// Says `message` (one line, "vurn: ..." as on a terminal) on standard error, or, on
// Windows when that leads nowhere, in a message box the user has to close.
void SayFailure(const std::string& message);

// Writes --help's or --version's `text` on standard output, or, on Windows when that
// leads nowhere, in a message box. False, with the reason in `error`, when it cannot be
// written.
bool SayOut(const std::string& text, std::string& error);

}  // namespace vurn::app
