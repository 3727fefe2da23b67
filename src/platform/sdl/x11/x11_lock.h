// The Kid-Secure lock on an X11 desktop, held the way a screen locker holds it.
//
// SDL's own grab follows the focus: it lets go of keyboard and pointer whenever the
// window loses the focus, and any program that activates itself (a dialog, a chat
// window) would then get the child's keys. So while the lock lasts:
// - the keyboard and pointer grab is ours, taken on SDL's connection (only the grabbing
//   client receives the keys, and SDL must) and never tied to the focus: SDL is not told
//   of focus changes at all, so it has no reason to let go; any further master keyboard
//   and pointer (XInput 2) is grabbed too, on our own connection, as soon as it comes;
// - the window leaves the window manager's hands (override-redirect): no window manager
//   or client can minimise it, move it to another desktop, hide it behind "show the
//   desktop" or take its fullscreen state away;
// - a second connection of our own (x11_watch.h) watches it, and whatever happens to it anyway (an
//   unmap, a move or resize, another window mapped or raised over it, the focus taken)
//   is undone at the next round of event handling: mapped, full screen, on top, focused;
//   the grabs are taken again at every round, whatever was heard (a grab ends with no
//   news of its own), and every tenth of a second the focus is made sure of.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/sdl/desktop_lock.h"
#include "platform/sdl/x11/x11_watch.h"

namespace vurn::sdl {

// The lock over the show's windows, which SDL runs on its connection `sdl`, watched on
// `watch`.
std::unique_ptr<DesktopLock> OpenX11Lock(ShowWindows& windows, _XDisplay* sdl, X11Watch& watch);

}  // namespace vurn::sdl
