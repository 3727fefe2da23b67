#include <unistd.h>

#include <csignal>
#include <initializer_list>

#include "platform/os/os_private.h"

namespace vurn::os {

void InstallStopHandlers(void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sa.sa_flags = 0;  // no SA_RESTART: a blocked open or write must return
  sigemptyset(&sa.sa_mask);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

void RemoveFileNow(const char* path) { unlink(path); }

void ExitNow(int status) { _exit(status); }

}  // namespace vurn::os
