// What a host tells the person at the screen while the show starts or runs: a monitor
// that stays dark, no sound, a lock that cannot hold the desktop's keys. One sentence
// each, without the program's name; the program gives every one the same form
// ("vurn: SENTENCE", one line) and sends it where its own words go. Hosts deep down
// (a window, a lock) say things through this, never by printing themselves.
#pragma once

#include <functional>
#include <string_view>

namespace vurn {

using HostMessageSink = std::function<void(std::string_view sentence)>;

// Where host messages go from now on; without a sink (the default, and in the tests)
// they go nowhere.
void SetHostMessageSink(HostMessageSink sink);

// Says one sentence to the person at the screen.
void TellHostMessage(std::string_view sentence);

}  // namespace vurn
