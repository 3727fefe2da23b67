#include "platform/sdl/session_bus.h"

#include <dbus/dbus.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace vurn::sdl {
namespace {

// /dev/null is no socket: a connection to it is refused at once, and libdbus gives up.
constexpr char kRefusingAddress[] = "unix:path=/dev/null";

struct Socket {
  std::string name;
  bool abstract = false;
};

// The Unix socket of the first entry of `address`, which is the one libdbus tries first.
std::optional<Socket> FirstSocket(const std::string& address) {
  DBusAddressEntry** entries = nullptr;
  int count = 0;
  DBusError err;
  dbus_error_init(&err);
  std::optional<Socket> socket;
  if (dbus_parse_address(address.c_str(), &entries, &count, &err) == TRUE && count > 0 &&
      std::strcmp(dbus_address_entry_get_method(entries[0]), "unix") == 0) {
    if (const char* path = dbus_address_entry_get_value(entries[0], "path")) {
      socket = Socket{path, false};
    } else if (const char* name = dbus_address_entry_get_value(entries[0], "abstract")) {
      socket = Socket{name, true};
    }
  }
  if (entries != nullptr) dbus_address_entries_free(entries);
  dbus_error_free(&err);
  return socket;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Waits for `events` on `fd` until `deadline`; false when the time ran out first.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{fd, events, 0};
    const int n = poll(&p, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return true;  // the read or write after it says what is wrong
  }
}

}  // namespace

BusAnswer AskBus(const std::string& address, int boundMs) {
  const std::optional<Socket> socket = FirstSocket(address);
  if (!socket) return BusAnswer::NotAsked;
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  // An abstract name starts with a NUL byte and is as long as it is, no terminator; a
  // path ends with one. Either takes one byte besides the name.
  const std::size_t offset = socket->abstract ? 1 : 0;
  if (socket->name.size() + 1 > sizeof sa.sun_path) return BusAnswer::Refused;
  std::memcpy(sa.sun_path + offset, socket->name.data(), socket->name.size());
  const auto length =
      static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + socket->name.size() +
                             (socket->abstract ? 0 : 1));

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  const Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (fd.Get() < 0) return BusAnswer::Refused;
  if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&sa), length) != 0) {
    // A backlog that is full: the bus takes no one, and libdbus's blocking connect would
    // wait for it to.
    if (errno == EAGAIN || errno == EINPROGRESS) return BusAnswer::Silent;
    return BusAnswer::Refused;
  }
  // The NUL byte that opens every connection, then AUTH with no mechanism, which a bus
  // answers at once with the mechanisms it takes.
  static constexpr char kAuth[] = "\0AUTH\r\n";
  if (send(fd.Get(), kAuth, sizeof kAuth - 1, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof kAuth - 1))
    return errno == EAGAIN ? BusAnswer::Silent : BusAnswer::Refused;
  if (!WaitFor(fd.Get(), POLLIN, deadline)) return BusAnswer::Silent;
  char reply[64];
  const ssize_t n = recv(fd.Get(), reply, sizeof reply, 0);
  return n > 0 ? BusAnswer::Answered : BusAnswer::Refused;
}

std::vector<std::string> AvoidSilentBuses() {
  // libdbus's own defaults when a variable is not set: the session bus in the runtime
  // folder if its socket is there (else nothing this asks), the system bus at its socket.
  std::string sessionDefault;
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r != nullptr && *r == '/') {
    const std::string path = std::string(r) + "/bus";
    struct stat st {};
    if (stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) sessionDefault = "unix:path=" + path;
  }
  const struct {
    const char* variable;
    std::string fallback;
    const char* name;
  } buses[] = {
      {"DBUS_SESSION_BUS_ADDRESS", sessionDefault, "session"},
      {"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/var/run/dbus/system_bus_socket", "system"},
  };
  std::vector<std::string> said;
  for (const auto& bus : buses) {
    const char* set = std::getenv(bus.variable);
    const std::string address = set != nullptr && *set != '\0' ? set : bus.fallback;
    if (address.empty() || AskBus(address, kSessionBusBoundMs) != BusAnswer::Silent) continue;
    setenv(bus.variable, kRefusingAddress, 1);
    said.push_back("the " + std::string(bus.name) + " bus did not answer within " +
                   std::to_string(kSessionBusBoundMs / 1000) + " s; going on without it");
  }
  return said;
}

}  // namespace vurn::sdl
