// Standard output and error as bytes on every system. Windows' C library would write
// CR LF for each LF, and the help, the listings and every message would then differ
// from Linux's; a Windows console shows a bare LF as a new line all the same.
#pragma once

namespace vurn::os {

void UseBinaryStdio();

}  // namespace vurn::os
