// The session bus (and the system bus), asked within a bound before anything in the show
// waits on it.
//
// SDL_Init connects to the session bus whatever it is asked to start (SDL uses it for the
// screen saver and for input methods), and libdbus has no time limit while it
// authenticates: a bus that is stopped or wedged held the show before its title for as
// long as it stayed so, with no word. No SDL hint turns that connection off, so the bus
// is asked first, at its socket, and one that stays silent is taken out of this process's
// environment for SDL and everything after it.
#pragma once

#include <string>
#include <vector>

namespace vurn::sdl {

enum class BusAnswer {
  Answered,  // it answered the start of the authentication
  Silent,    // connected, or still connecting, and no answer within the bound
  Refused,   // the connection failed or was closed: libdbus fails at once there too
  NotAsked,  // not an address on a Unix socket, which is all this asks
};

// Connects to the bus at `address` (libdbus's form: "unix:path=..." or
// "unix:abstract=...", the first of a list with ';') and starts the authentication,
// which a live bus answers at once, waiting at most `boundMs` for it.
BusAnswer AskBus(const std::string& address, int boundMs);

// How long a bus may take to answer before the show goes on without it.
inline constexpr int kSessionBusBoundMs = 2000;

// Asks the buses that SDL_Init connects to: the session bus (DBUS_SESSION_BUS_ADDRESS,
// else $XDG_RUNTIME_DIR/bus) and the system bus (DBUS_SYSTEM_BUS_ADDRESS, else its
// usual socket). Each that stays silent has its variable pointed at an address that
// refuses at once; the lines that say so are returned, none when both answered.
std::vector<std::string> AvoidSilentBuses();

}  // namespace vurn::sdl
