// The parent's answer, ahead of time, to GNOME's question whether Vurn may hold its
// shortcuts (gnome_shortcuts.h): the command line's own actions of this plug-in.
#include "platform/sdl/command_actions.h"
#include "platform/sdl/wayland/gnome_shortcuts.h"

namespace vurn::sdl::wayland {

std::vector<CommandAction> CommandActions() {
  return {
      {"--allow-shortcuts",
       "  --allow-shortcuts  tell GNOME, once for all, to hand its shortcuts (Super,\n"
       "                  Alt+Tab, ...) to Kid-Secure mode without asking whoever is at\n"
       "                  the keyboard, then exit; no other option or DELAY with it\n",
       [](std::string& said) { return SetShortcutsAnswer(ShortcutsAnswer::Granted, said); }},
      {"--forget-shortcuts",
       "  --forget-shortcuts take that answer back (GNOME asks again), then exit; alone\n"
       "                  too\n",
       [](std::string& said) { return SetShortcutsAnswer(ShortcutsAnswer::None, said); }},
  };
}

}  // namespace vurn::sdl::wayland
