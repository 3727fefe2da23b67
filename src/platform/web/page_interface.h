// The program's exports that the page's script (web_page.js) calls: running the show,
// handing keys in, taking frames, and the test interface. They live with the host; the
// program (app/) only supplies RunPageShow, the wiring of a command line, a machine and
// the show, as every program's main() does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/model/host.h"
#include "platform/model/machine.h"

namespace vurn::web {

// Makes the show of a vurn_run: a new WebHost (with `script`, when given, for the keys
// and stops the test interface scripts), sized for the canvas, and a machine on it with
// the time of day `clockSeconds`. The show before it goes; this one stays after it ends,
// so the page (and the test interface) can still read its final screen.
Machine& BeginShow(bool tracing, std::unique_ptr<Host> script, double clockSeconds);

// Supplied by the program: reads the command line `words` (one word each), makes the
// show with BeginShow and runs it. Returns the exit status: 2 for a bad command line,
// after saying why on stderr.
int RunPageShow(const std::vector<std::string>& words, bool tracing);

}  // namespace vurn::web
