// GNOME's settings held shut by the watching parent (gnome_settings.h): from the moment
// a show is started locked or takes its lock, across a crash and the restart after it,
// until the three Esc or the parent's end.
#include <memory>

#include "platform/sdl/parent_watcher.h"
#include "platform/sdl/wayland/gnome_settings.h"

namespace vurn::sdl::wayland {
namespace {

class GnomeSettingsWatcher : public ParentWatcher {
 public:
  void ChildStarted(bool locked, bool) override {
    if (locked) Shut(true);
  }
  void Locked() override { Shut(true); }
  void Unlocked() override { Shut(false); }
  void Exiting() override { Shut(false); }

 private:
  void Shut(bool shut) {
    if (shut == shut_) return;
    if (shut) {
      hold_.Close();
    } else {
      hold_.Open();
    }
    shut_ = shut;
  }

  GnomeSettingsHold hold_;  // starts its process now, before the parent has threads
  bool shut_ = false;
};

}  // namespace

std::unique_ptr<ParentWatcher> OpenParentWatcher() { return std::make_unique<GnomeSettingsWatcher>(); }

}  // namespace vurn::sdl::wayland
