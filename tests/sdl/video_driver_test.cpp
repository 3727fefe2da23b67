// Which video drivers vurn asks SDL for: Wayland first in a Wayland session, even with
// XWayland's DISPLAY set too, and never over the user's own choice.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/sdl/video_driver.h"

namespace vurn::sdl {
namespace {

TEST(PreferredVideoDrivers, WaylandFirstInAWaylandSessionUnlessTheUserChose) {
  const struct Case {
    const char* what;
    const char* sdlVideoDriver;
    const char* waylandDisplay;
    std::optional<std::string> drivers;
  } cases[] = {
      {"a Wayland session", nullptr, "wayland-0", "wayland,x11"},
      {"the user's choice wins", "x11", "wayland-0", std::nullopt},
      {"the user's list wins", "kmsdrm,x11", "wayland-1", std::nullopt},
      {"an empty choice is no choice", "", "wayland-0", "wayland,x11"},
      {"X11 only: SDL's own order", nullptr, nullptr, std::nullopt},
      {"an empty WAYLAND_DISPLAY is no Wayland session", nullptr, "", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PreferredVideoDrivers(c.sdlVideoDriver, c.waylandDisplay), c.drivers) << c.what;
}

}  // namespace
}  // namespace vurn::sdl
