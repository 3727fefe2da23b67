#include "app/restarting_parent.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/restart_policy.h"
#include "platform/sdl/wayland/gnome_settings.h"

namespace vurn::app {
namespace {

volatile std::sig_atomic_t stopAsked = 0;
volatile pid_t showPid = 0;

void PassOn(int sig) {
  stopAsked = 1;
  if (showPid > 0) kill(showPid, sig);
}

void WakeUp(int) {}  // SIGCHLD only has to interrupt the wait in poll()

constexpr int kPassedOn[] = {SIGINT, SIGTERM, SIGHUP};

void Install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);  // no SA_RESTART: poll() must wake up
}

std::int64_t SteadyNow() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

[[noreturn]] void RunChild(bool locked, int lockFd, bool again, pid_t parent,
                           const std::function<int(bool, int, bool)>& show) {
  for (int sig : kPassedOn) signal(sig, SIG_DFL);
  signal(SIGCHLD, SIG_DFL);
  // A parent gone for good (killed) takes the show with it, as a terminal's Ctrl+C
  // would: nobody would be there to bring it back.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) _exit(0);
  // A parent gone must not kill the show through its lock reports.
  signal(SIGPIPE, SIG_IGN);
  // The parent reads as reports come; should it stall, the show must not.
  fcntl(lockFd, F_SETFL, O_NONBLOCK);
  const int status = show(locked, lockFd, again);
  std::fflush(nullptr);
  std::exit(status);
}

// Reads the lock reports that have come; the last one is the show's state. `heard`: the
// show has reported at least once, so it got as far as running.
void ReadReports(int fd, bool& locked, bool& heard) {
  char buf[256];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return;
    heard = true;
    for (ssize_t i = 0; i < n; ++i) {
      if (buf[i] == '1') locked = true;
      if (buf[i] == '0') locked = false;
    }
  }
}

}  // namespace

int RunRestarting(bool startLocked,
                  const std::function<int(bool locked, int lockFd, bool again)>& show) {
  for (int sig : kPassedOn) Install(sig, PassOn);
  Install(SIGCHLD, WakeUp);
  const pid_t parent = getpid();
  RestartPolicy policy;
  bool locked = startLocked;
  vurn::sdl::GnomeSettingsHold gnomeSettings;
  bool shut = false;
  const auto follow = [&] {
    if (locked != shut) {
      if (locked) gnomeSettings.Close(); else gnomeSettings.Open();
      shut = locked;
    }
  };
  for (bool again = false;; again = true) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      std::perror("vurn: cannot make a pipe");
      return 1;
    }
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("vurn: cannot start the show");
      return 1;
    }
    if (pid == 0) {
      close(fds[0]);
      RunChild(locked, fds[1], again, parent, show);
    }
    close(fds[1]);
    showPid = pid;
    // A stop asked for before the child was there still reaches it.
    if (stopAsked != 0) kill(pid, SIGTERM);

    int wstatus = 0;
    bool heard = false;
    for (;;) {
      pollfd p{fds[0], POLLIN, 0};
      poll(&p, 1, 1000);
      ReadReports(fds[0], locked, heard);
      follow();
      const pid_t done = waitpid(pid, &wstatus, WNOHANG);
      if (done == pid) break;
      if (done < 0 && errno != EINTR) {
        std::perror("vurn: lost the show");
        return 1;
      }
    }
    ReadReports(fds[0], locked, heard);
    close(fds[0]);
    showPid = 0;

    ShowEnd end;
    end.bySignal = WIFSIGNALED(wstatus);
    end.code = end.bySignal ? WTERMSIG(wstatus) : WEXITSTATUS(wstatus);
    // A show that failed with a status before it ever took the lock (no display, a trace
    // file it cannot write) never locked anything: starting it again would only print
    // the same error six times. A crash counts whenever it comes.
    const bool wasLocked = locked && (heard || end.bySignal);
    const RestartPolicy::Decision d = policy.OnEnd(end, wasLocked, stopAsked != 0, SteadyNow());
    switch (d.action) {
      case RestartPolicy::Action::Exit: return d.status;
      case RestartPolicy::Action::GiveUp:
        std::fprintf(
            stderr,
            "vurn: the locked show stopped %d times within a minute; not starting it again\n",
            RestartPolicy::kMaxRestarts + 1);
        return d.status;
      case RestartPolicy::Action::Restart:
        std::fprintf(stderr, "vurn: the locked show stopped (%s %d); starting it again, locked\n",
                     end.bySignal ? "signal" : "status", end.code);
        locked = true;
        break;
    }
  }
}

}  // namespace vurn::app
