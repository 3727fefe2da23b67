// The Kid-Secure lock on Windows. SDL's own grab keeps the pointer in the window but
// leaves Windows its shortcuts, so while the lock lasts:
// - a low-level keyboard hook of ours sees every key before Windows does; the keys
//   Windows would act on (the Windows keys, the menu key, Alt+Tab, Alt+Esc, Alt+F4,
//   Alt+Space, Ctrl+Esc, Ctrl+Shift+Esc) are swallowed and handed to the show as the
//   keys they are;
// - the show's windows stay topmost, and whenever another window takes the foreground
//   the lock takes it back;
// - the shortcuts that would open the Sticky Keys, Filter Keys and Toggle Keys prompts
//   (Shift five times, Shift held, Num Lock held) are switched off, and restored as
//   they were when the lock ends;
// - the pointer stays inside the window.
// Ctrl+Alt+Del, and Win+L with it, never reach a program: Windows keeps them.
#pragma once

#include <memory>

#include "platform/sdl/desktop_lock.h"

namespace vurn::sdl {

// The lock over the show's windows on Windows.
std::unique_ptr<DesktopLock> OpenWindowsLock(ShowWindows& windows);

// Whether Windows would act on the key `vk` (a virtual-key code) itself, with Alt and
// Ctrl held as given: such a key goes to the show alone while the lock is held.
bool WindowsTakesKey(unsigned vk, bool alt, bool ctrl);

}  // namespace vurn::sdl
