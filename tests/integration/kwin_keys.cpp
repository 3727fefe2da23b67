// Types keys into KWin through its fake-input protocol (KWin has no virtual keyboard
// protocol). KWin offers fake input only to a program a desktop file names, with
// X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input; the test writes one for this binary.
//
// Commands come on stdin, one a line; each is answered with "ok" once KWin has it:
//   tap CODE [CODE...]   press the evdev key codes in order, release them in reverse
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "fake-input-client-protocol.h"

namespace {

org_kde_kwin_fake_input* fake = nullptr;

void Global(void*, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
  if (std::strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
    fake = static_cast<org_kde_kwin_fake_input*>(
        wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4));
  }
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
const wl_registry_listener kListener = {Global, GlobalRemove};

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "kwin_keys: cannot connect to the Wayland display\n");
    return 1;
  }
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kListener, nullptr);
  wl_display_roundtrip(display);
  if (fake == nullptr) {
    std::fprintf(stderr, "kwin_keys: the compositor offers no fake input (version 4) to this program\n");
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(fake, "vurn tests", "types a test's keys");
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command != "tap") {
      std::printf("error: %s\n", line.c_str());
      std::fflush(stdout);
      continue;
    }
    std::vector<std::uint32_t> codes;
    for (std::uint32_t code; words >> code;) codes.push_back(code);
    for (std::uint32_t code : codes)
      org_kde_kwin_fake_input_keyboard_key(fake, code, WL_KEYBOARD_KEY_STATE_PRESSED);
    for (auto it = codes.rbegin(); it != codes.rend(); ++it)
      org_kde_kwin_fake_input_keyboard_key(fake, *it, WL_KEYBOARD_KEY_STATE_RELEASED);
    if (wl_display_roundtrip(display) < 0) {
      std::fprintf(stderr, "kwin_keys: the connection to the compositor is gone\n");
      return 1;
    }
    std::printf("ok\n");
    std::fflush(stdout);
  }
  org_kde_kwin_fake_input_destroy(fake);
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  return 0;
}
