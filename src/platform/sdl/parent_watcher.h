// What a window system keeps closed from the watching parent, the small process that
// runs the show in a child and brings it back locked when it ends while locked
// (app/restarting_parent.h). A show that crashes takes its lock with it; whatever the
// parent holds stays held across the crash and the restart, until the new show has
// its own lock again (Windows' low-level keyboard hook, GNOME's settings that would
// otherwise let a shortcut through).
//
// A plug-in makes one by registering in its CMakeLists.txt with
// vurn_parent_watcher(NAME): its vurn::sdl::NAME::OpenParentWatcher() gives it (or null
// when it has nothing to hold on this desktop), made in the parent only (never in a
// show child, which on Windows runs main() again), and the parent calls it, in the order
// below, on its own thread. Plain C++, no SDL: the parent never starts SDL.
#pragma once

#include <memory>
#include <vector>

namespace vurn::sdl {

class ParentWatcher {
 public:
  virtual ~ParentWatcher() = default;

  // A show has started in a new child: `locked`, in Kid-Secure mode from its start (it
  // reports Locked() once it holds the lock); `again`, a restart.
  virtual void ChildStarted(bool locked, bool again) {
    static_cast<void>(locked);
    static_cast<void>(again);
  }
  // The running show has taken its lock (Space, --kid-secure, or a restarted show that
  // has its lock again).
  virtual void Locked() {}
  // The running show has given its lock back (the three Esc).
  virtual void Unlocked() {}
  // The show ended while locked, not by the three Esc: a new one is started, locked.
  // Until its Locked() the parent alone holds the desktop.
  virtual void Restarting() {}
  // The parent is about to end, however the show ended: give back what is held.
  virtual void Exiting() {}
};

// The watchers of every plug-in built that has one for this desktop. Defined in the
// list the build makes of the plug-ins (window_systems.cpp.in).
std::vector<std::unique_ptr<ParentWatcher>> OpenParentWatchers();

}  // namespace vurn::sdl
