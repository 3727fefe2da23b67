#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/os/os_private.h"
#include "platform/os/show_child.h"
#include "platform/os/stop_signals.h"

namespace vurn::os {
namespace {

volatile pid_t showPid = 0;

void PassOn(int sig) {
  NoteStopSignal(sig);
  if (showPid > 0) kill(showPid, sig);
}

void WakeUp(int) {}  // SIGCHLD only has to interrupt the wait in poll()

[[noreturn]] void RunChild(bool locked, int lockFd, bool again, pid_t parent,
                           const ShowFunction& show) {
  // The show sets up its own; until then a stop signal ends it as it would any program.
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGCHLD}) signal(sig, SIG_DFL);
  // A parent gone for good (killed) takes the show with it, as a terminal's Ctrl+C
  // would: nobody would be there to bring it back.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(0);
  // A parent gone must not kill the show through its lock reports.
  signal(SIGPIPE, SIG_IGN);
  fcntl(lockFd, F_SETFL, O_NONBLOCK);
  const int status = show(locked, lockFd, again);
  std::fflush(nullptr);
  std::exit(status);
}

class PosixChild : public ShowChild {
 public:
  PosixChild(pid_t pid, int reports) : pid_(pid), reports_(reports) {}
  ~PosixChild() override {
    if (reports_ >= 0) close(reports_);
    if (showPid == pid_) showPid = 0;
  }

  bool Wait(std::int64_t longestNanos, std::string& reports) override {
    if (ended_) return true;
    pollfd p{reports_, POLLIN, 0};
    poll(&p, 1, static_cast<int>(longestNanos / 1'000'000));
    Read(reports);
    const pid_t done = waitpid(pid_, &wstatus_, WNOHANG);
    if (done == pid_ || (done < 0 && errno == ECHILD)) {
      Read(reports);  // what it said last, before it went
      ended_ = true;
      showPid = 0;
    }
    return ended_;
  }

  ChildEnd End() const override {
    ChildEnd end;
    end.bySignal = WIFSIGNALED(wstatus_);
    end.code = end.bySignal ? WTERMSIG(wstatus_) : WEXITSTATUS(wstatus_);
    end.crashed = end.bySignal;
    return end;
  }

 private:
  void Read(std::string& reports) {
    char buf[256];
    for (;;) {
      const ssize_t n = read(reports_, buf, sizeof buf);
      if (n <= 0) return;
      reports.append(buf, static_cast<std::size_t>(n));
    }
  }

  pid_t pid_;
  int reports_;
  int wstatus_ = 0;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<ShowChild> StartShowChild(bool locked, bool again, const ShowFunction& show,
                                          StartFailure& failure) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    failure = {std::string("cannot make a pipe: ") + std::strerror(errno),
               errno == EMFILE || errno == ENFILE};
    return nullptr;
  }
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    const int reason = errno;
    close(fds[0]);
    close(fds[1]);
    failure = {std::string("cannot start the show: ") + std::strerror(reason),
               reason == EAGAIN || reason == ENOMEM};
    return nullptr;
  }
  if (pid == 0) {
    close(fds[0]);
    RunChild(locked, fds[1], again, parent, show);
  }
  close(fds[1]);
  showPid = pid;
  // A stop asked for before the child was there still reaches it.
  if (StopSignal() != 0) kill(pid, StopSignal());
  return std::make_unique<PosixChild>(pid, fds[0]);
}

std::optional<int> RunAsShowChild(const ShowFunction&) { return std::nullopt; }

void PassStopSignalsToShow() {
  InstallStopHandlers(PassOn);
  struct sigaction sa {};
  sa.sa_handler = WakeUp;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGCHLD, &sa, nullptr);  // no SA_RESTART: poll() must wake up
}

}  // namespace vurn::os
