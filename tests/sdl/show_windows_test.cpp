// Which monitors get one of the show's windows, from what SDL and the X server say.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/sdl/show_windows.h"

namespace vurn::sdl {
namespace {

using Lit = std::optional<std::vector<SDL_Rect>>;

TEST(DisplaysToCover, EveryLitMonitorOnceAndNoDarkOne) {
  const DisplayInfo left{"DP-1", {0, 0, 1024, 768}}, right{"HDMI-1", {1024, 0, 800, 600}};
  const DisplayInfo mirror{"HDMI-2", {0, 0, 1024, 768}}, empty{"VIRTUAL-1", {1824, 0, 0, 0}};
  const struct Case {
    const char* what;
    std::vector<DisplayInfo> displays;
    Lit lit;
    std::vector<int> covered;
  } cases[] = {
      {"no word from the X server (Wayland): every display", {left, right}, std::nullopt, {0, 1}},
      {"both lit",
       {left, right},
       std::vector<SDL_Rect>{{0, 0, 1024, 768}, {1024, 0, 800, 600}},
       {0, 1}},
      {"the right one switched off while plugged in",
       {left, right},
       std::vector<SDL_Rect>{{0, 0, 1024, 768}},
       {0}},
      {"the left one switched off", {left, right}, std::vector<SDL_Rect>{{1024, 0, 800, 600}}, {1}},
      // SDL keeps the size a monitor had when it came; the window follows the mode.
      {"lit at its place in another mode",
       {left, right},
       std::vector<SDL_Rect>{{0, 0, 1024, 768}, {1024, 0, 1280, 1024}},
       {0, 1}},
      {"a mirror shows the same part of the screen", {left, mirror, right}, std::nullopt, {0, 2}},
      {"a display of no size", {left, empty}, std::nullopt, {0}},
      {"all dark (a closed lid)", {left, right}, std::vector<SDL_Rect>{}, {}},
      {"no displays", {}, std::nullopt, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DisplaysToCover(c.displays, c.lit), c.covered) << c.what;
}

}  // namespace
}  // namespace vurn::sdl
