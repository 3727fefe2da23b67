// The session bus asked within a bound: small servers on Unix sockets of our own, one
// that answers, one that takes the connection and says nothing (as a stopped bus does),
// one that hangs up; and the environment SDL reads, changed only for a silent bus.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/session_bus.h"

namespace vurn::sdl {
namespace {

constexpr int kBoundMs = 300;

enum class Server { Answers, Silent, HangsUp };

// A listening socket at a fresh path (or abstract name); what it does with the first
// connection is `how`. A silent server never accepts: the kernel's backlog takes the
// connection, as it does for a bus that is stopped.
class TinyBus {
 public:
  TinyBus(Server how, bool abstract) {
    char folder[] = "/tmp/vurn-bus-XXXXXX";
    folder_ = mkdtemp(folder);
    name_ = folder_ + "/bus";
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un sa{};
    sa.sun_family = AF_UNIX;
    const std::size_t offset = abstract ? 1 : 0;
    std::memcpy(sa.sun_path + offset, name_.data(), name_.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               name_.size() + (abstract ? 0 : 1));
    EXPECT_EQ(bind(fd_, reinterpret_cast<sockaddr*>(&sa), length), 0) << std::strerror(errno);
    EXPECT_EQ(listen(fd_, 4), 0);
    address_ = (abstract ? "unix:abstract=" : "unix:path=") + name_ + ",guid=0123";
    if (how == Server::Silent) return;
    serving_ = std::thread([this, how] {
      const int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      char buf[64];
      if (how == Server::Answers && read(c, buf, sizeof buf) > 0) {
        static constexpr char kRejected[] = "REJECTED EXTERNAL\r\n";
        EXPECT_GT(write(c, kRejected, sizeof kRejected - 1), 0);
      }
      close(c);
    });
  }
  ~TinyBus() {
    shutdown(fd_, SHUT_RDWR);  // an accept() still waiting returns
    if (serving_.joinable()) serving_.join();
    close(fd_);
    unlink(name_.c_str());
    rmdir(folder_.c_str());
  }
  TinyBus(const TinyBus&) = delete;
  TinyBus& operator=(const TinyBus&) = delete;
  const std::string& Address() const { return address_; }

 private:
  std::string folder_, name_, address_;
  int fd_ = -1;
  std::thread serving_;
};

TEST(SessionBus, AskedAtItsSocketWithinTheBound) {
  const struct Case {
    Server server;
    bool abstract;
    BusAnswer answer;
  } cases[] = {
      {Server::Answers, false, BusAnswer::Answered},
      {Server::Answers, true, BusAnswer::Answered},
      {Server::Silent, false, BusAnswer::Silent},
      {Server::Silent, true, BusAnswer::Silent},
      {Server::HangsUp, false, BusAnswer::Refused},
  };
  for (const Case& c : cases) {
    const TinyBus bus(c.server, c.abstract);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(AskBus(bus.Address(), kBoundMs), c.answer) << bus.Address();
    const auto took = std::chrono::steady_clock::now() - start;
    // Silence is waited out to the bound, and no longer than a busy machine takes to
    // come back to a poll that ended.
    if (c.answer == BusAnswer::Silent) {
      EXPECT_GE(took, std::chrono::milliseconds(kBoundMs)) << bus.Address();
      EXPECT_LT(took, std::chrono::milliseconds(kBoundMs + 5000)) << bus.Address();
    }
  }
}

TEST(SessionBus, AddressesItDoesNotAskOrThatRefuse) {
  const struct Case {
    const char* address;
    BusAnswer answer;
  } cases[] = {
      {"unix:path=/nonexistent/vurn/bus", BusAnswer::Refused},
      {"unix:path=/dev/null", BusAnswer::Refused},
      {"tcp:host=127.0.0.1,port=1", BusAnswer::NotAsked},
      {"autolaunch:", BusAnswer::NotAsked},
      {"not an address", BusAnswer::NotAsked},
      {"", BusAnswer::NotAsked},
  };
  for (const Case& c : cases) EXPECT_EQ(AskBus(c.address, kBoundMs), c.answer) << c.address;
}

// The environment SDL reads: a bus that answers stays, a silent one is replaced by an
// address that refuses at once, and a line says which. The process's own variables are
// put back after.
TEST(SessionBus, OnlyASilentBusIsTakenOutOfTheEnvironment) {
  const char* names[] = {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"};
  std::optional<std::string> kept[2];
  for (int i = 0; i < 2; ++i) {
    if (const char* v = std::getenv(names[i])) kept[i] = v;
  }
  const struct Case {
    Server session, system;
    std::vector<std::string> said;
  } cases[] = {
      {Server::Answers, Server::Answers, {}},
      {Server::Silent, Server::Answers,
       {"the session bus did not answer within 2 s; going on without it"}},
      {Server::Answers, Server::Silent,
       {"the system bus did not answer within 2 s; going on without it"}},
  };
  for (const Case& c : cases) {
    const TinyBus session(c.session, false), system(c.system, true);
    setenv(names[0], session.Address().c_str(), 1);
    setenv(names[1], system.Address().c_str(), 1);
    EXPECT_EQ(AvoidSilentBuses(), c.said);
    const TinyBus* buses[] = {&session, &system};
    const Server servers[] = {c.session, c.system};
    for (int i = 0; i < 2; ++i) {
      const std::string now = std::getenv(names[i]);
      if (servers[i] == Server::Answers) {
        EXPECT_EQ(now, buses[i]->Address()) << names[i];
      } else {
        EXPECT_EQ(AskBus(now, kBoundMs), BusAnswer::Refused) << names[i] << " " << now;
      }
    }
  }
  for (int i = 0; i < 2; ++i) {
    if (kept[i]) {
      setenv(names[i], kept[i]->c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }
}

}  // namespace
}  // namespace vurn::sdl
