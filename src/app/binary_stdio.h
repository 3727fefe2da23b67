// Standard output and error as bytes on every system. Windows' C library would write
// CR LF for each LF, and the help, the listings and every message would then differ
// from Linux's; a Windows console shows a bare LF as a new line all the same.
#pragma once

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#endif

namespace vurn::app {

inline void UseBinaryStdio() {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
}

}  // namespace vurn::app
