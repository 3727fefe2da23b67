// What the operating system's own files (posix/, windows/) give the shared ones here;
// nothing outside os/ includes this.
#pragma once

namespace vurn::os {

// Installs `handler` for every stop signal, with no system call restarted after it.
void InstallStopHandlers(void (*handler)(int));
// Removes a file from inside a signal handler.
void RemoveFileNow(const char* path);
// Ends the process at once with `status`, from inside a signal handler.
[[noreturn]] void ExitNow(int status);

}  // namespace vurn::os
