#include "platform/sdl/wayland/sway_mode.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace vurn::sdl {
namespace {

// i3's IPC, which sway speaks: "i3-ipc", the payload's length and the message's type
// (both 32 bits, in the machine's order), then the payload; the answer likewise.
constexpr char kMagic[] = "i3-ipc";
constexpr std::size_t kMagicSize = sizeof kMagic - 1;
constexpr std::uint32_t kRunCommand = 0;
constexpr std::uint32_t kGetBindingState = 12;

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = read(fd, data, size);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// One message and its answer's payload; false when sway cannot be asked (within 2 s).
bool Ask(std::uint32_t type, const std::string& payload, std::string& answer) {
  const char* path = std::getenv("SWAYSOCK");
  if (path == nullptr || *path == '\0') return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (std::strlen(path) >= sizeof address.sun_path) return false;
  std::strcpy(address.sun_path, path);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const timeval limit{2, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  std::string message(kMagic, kMagicSize);
  const std::uint32_t head[2] = {static_cast<std::uint32_t>(payload.size()), type};
  message.append(reinterpret_cast<const char*>(head), sizeof head);
  message += payload;
  ok = ok && WriteAll(fd, message.data(), message.size());
  char reply[kMagicSize + sizeof head];
  ok = ok && ReadAll(fd, reply, sizeof reply) && std::memcmp(reply, kMagic, kMagicSize) == 0;
  if (ok) {
    std::uint32_t size = 0;
    std::memcpy(&size, reply + kMagicSize, sizeof size);
    ok = size < (1u << 20);
    if (ok) {
      answer.assign(size, '\0');
      ok = ReadAll(fd, answer.data(), size);
    }
  }
  close(fd);
  return ok;
}

// The string value of "key" in a flat JSON object; "" when there is none.
std::string StringField(const std::string& json, const char* key) {
  const std::string quoted = std::string("\"") + key + "\"";
  std::size_t at = json.find(quoted);
  if (at == std::string::npos) return {};
  at = json.find(':', at + quoted.size());
  if (at == std::string::npos) return {};
  at = json.find('"', at);
  if (at == std::string::npos) return {};
  std::string out;
  for (++at; at < json.size() && json[at] != '"'; ++at) {
    if (json[at] == '\\' && at + 1 < json.size()) ++at;  // \" and \\ as sway writes them
    out += json[at];
  }
  return out;
}

// `text` as one word of a sway command.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

bool SwayThere() {
  const char* path = std::getenv("SWAYSOCK");
  return path != nullptr && *path != '\0';
}

std::string SwayMode() {
  std::string answer;
  if (!Ask(kGetBindingState, "", answer)) return {};
  return StringField(answer, "name");
}

bool SwaySwitchMode(const std::string& mode) {
  std::string command;
  // A mode is made by naming it with one of its subcommands; a variable of its own
  // makes it with no binding at all.
  if (mode == kSwayHeldMode) command = "mode " + Quoted(mode) + " set $vurn_locked 1; ";
  command += "mode " + Quoted(mode);
  std::string answer;
  return Ask(kRunCommand, command, answer) && answer.find("\"success\": false") == std::string::npos &&
         answer.find("\"success\":false") == std::string::npos;
}

}  // namespace vurn::sdl
