// Which monitors get one of the show's windows, and where, from what the window library
// and the window system say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/model/monitor_placement.h"

namespace vurn {
namespace {

std::string Describe(const std::vector<DisplayInfo>& displays) {
  std::string text;
  for (const DisplayInfo& d : displays) {
    text += d.name + " " + std::to_string(d.bounds.w) + "x" + std::to_string(d.bounds.h) + "+" +
            std::to_string(d.bounds.x) + "+" + std::to_string(d.bounds.y) + "; ";
  }
  return text;
}

// SDL's displays as it learnt them: DP-1 on the left, HDMI-1 on its right.
const DisplayInfo kLeft{"DP-1", {0, 0, 1024, 768}}, kRight{"HDMI-1", {1024, 0, 800, 600}};

TEST(WhereLit, EachDisplayWhereItsMonitorIsNow) {
  const DisplayInfo mirror{"HDMI-2", {0, 0, 1024, 768}};
  // A monitor that names itself: SDL shows its own name, not its output's.
  const DisplayInfo named{"DELL U2415", {1024, 0, 800, 600}};
  const struct Case {
    const char* what;
    std::vector<DisplayInfo> displays;
    std::vector<LitOutput> lit;
    std::vector<DisplayInfo> placed;
  } cases[] = {
      {"both lit where SDL has them",
       {kLeft, kRight},
       {{"DP-1", {0, 0, 1024, 768}}, {"HDMI-1", {1024, 0, 800, 600}}},
       {kLeft, kRight}},
      {"the right one switched off while plugged in",
       {kLeft, kRight},
       {{"DP-1", {0, 0, 1024, 768}}},
       {kLeft, {"HDMI-1", {1024, 0, 0, 0}}}},
      {"lit at its place in another mode",
       {kLeft, kRight},
       {{"DP-1", {0, 0, 1024, 768}}, {"HDMI-1", {1024, 0, 1280, 1024}}},
       {kLeft, {"HDMI-1", {1024, 0, 1280, 1024}}}},
      {"switched off, moved below the left one and switched on again",
       {kLeft, kRight},
       {{"DP-1", {0, 0, 1024, 768}}, {"HDMI-1", {0, 768, 800, 600}}},
       {kLeft, {"HDMI-1", {0, 768, 800, 600}}}},
      {"moved, a monitor with a name of its own",
       {kLeft, named},
       {{"DP-1", {0, 0, 1024, 768}}, {"HDMI-1", {0, 768, 800, 600}}},
       {kLeft, {"DELL U2415", {0, 768, 800, 600}}}},
      // By name, not by the order the X server lists them in.
      {"both moved",
       {kLeft, kRight},
       {{"HDMI-1", {0, 600, 800, 600}}, {"DP-1", {800, 0, 1024, 768}}},
       {{"DP-1", {800, 0, 1024, 768}}, {"HDMI-1", {0, 600, 800, 600}}}},
      // The one at HDMI-1's old place is DP-1 now: it is taken for the display there.
      {"the right one off, the left one moved into its place",
       {kLeft, kRight},
       {{"DP-1", {1024, 0, 1024, 768}}},
       {{"DP-1", {0, 0, 0, 0}}, {"HDMI-1", {1024, 0, 1024, 768}}}},
      {"mirrors share the part they show",
       {kLeft, mirror},
       {{"DP-1", {0, 0, 1024, 768}}},
       {kLeft, mirror}},
      {"all dark (a closed lid)",
       {kLeft, kRight},
       {},
       {{"DP-1", {0, 0, 0, 0}}, {"HDMI-1", {1024, 0, 0, 0}}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Describe(WhereLit(c.displays, c.lit)), Describe(c.placed)) << c.what;
}

TEST(DisplaysToCover, EveryMonitorThatShowsSomethingOnce) {
  const DisplayInfo mirror{"HDMI-2", {0, 0, 1024, 768}}, dark{"VIRTUAL-1", {1824, 0, 0, 0}};
  const struct Case {
    const char* what;
    std::vector<DisplayInfo> displays;
    std::vector<int> covered;
  } cases[] = {
      {"two monitors", {kLeft, kRight}, {0, 1}},
      {"a mirror shows the same part of the screen", {kLeft, mirror, kRight}, {0, 2}},
      {"a display that shows nothing", {dark, kLeft}, {1}},
      {"no displays", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(DisplaysToCover(c.displays), c.covered) << c.what;
}

}  // namespace
}  // namespace vurn
