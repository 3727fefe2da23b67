#include <io.h>
#include <windows.h>

#include <csignal>
#include <initializer_list>
#include <cstdio>
#include <cstdlib>

#include "platform/os/os_private.h"

namespace vurn::os {
namespace {

void (*stopHandler)(int) = nullptr;

// Windows' C library sets a signal back to its default before it calls the handler, and
// runs the handler for Ctrl+C on a thread of its own: the handler is put back first.
void OnSignal(int sig) {
  std::signal(sig, OnSignal);
  stopHandler(sig);
}

}  // namespace

// Windows' C library has SIGINT (Ctrl+C and Ctrl+Break in the console) and SIGTERM only;
// closing the console ends every program on it by itself.
void InstallStopHandlers(void (*handler)(int)) {
  stopHandler = handler;
  for (const int sig : {SIGINT, SIGTERM}) std::signal(sig, OnSignal);
}

void RemoveFileNow(const char* path) { DeleteFileA(path); }

void ExitNow(int status) { _exit(status); }

}  // namespace vurn::os
