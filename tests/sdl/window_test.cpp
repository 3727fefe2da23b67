// What the window shows after each frame is what converting the whole screen gives,
// whatever came between: drawing, clearing, changes of mode, a new window size. Runs on
// SDL's dummy video driver, whose window keeps its pixels in memory.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/model/palette.h"
#include "platform/model/screen.h"
#include "platform/sdl/picture_scaler.h"
#include "platform/sdl/window.h"

namespace vurn::sdl {
namespace {

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }
};

// The whole window as a fresh conversion of `screen` draws it: black bars, the picture.
std::vector<std::uint32_t> Expected(const Screen& screen, const SDL_Surface* surface) {
  std::array<std::uint32_t, 256> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const Rgb c = DefaultPalette()[i];
    palette[i] = SDL_MapRGB(surface->format, c.r, c.g, c.b);
  }
  const int pitch = surface->pitch / 4;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * surface->h, palette[0]);
  if (screen.Width() > 0) {
    PictureScaler s;
    s.Layout(screen.Width(), screen.Height(), surface->w, surface->h);
    s.Convert(screen.Pixels().data(), palette, out.data(), pitch, s.Picture());
  }
  return out;
}

// The first pixel where the window differs from `expected`, or "" when none does.
std::string FirstDifference(const SDL_Surface* surface,
                            const std::vector<std::uint32_t>& expected) {
  const auto* pixels = static_cast<const std::uint32_t*>(surface->pixels);
  const int pitch = surface->pitch / 4;
  for (int y = 0; y < surface->h; ++y) {
    for (int x = 0; x < surface->w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * pitch + x;
      if (pixels[i] != expected[i]) return std::to_string(x) + "," + std::to_string(y);
    }
  }
  return "";
}

TEST_F(WindowTest, EachFrameShowsTheWholeScreenAsItStands) {
  Window window(/*windowed=*/true);
  ASSERT_TRUE(window.Ok()) << window.Error();
  ASSERT_EQ(SDL_GetWindowSurface(window.Handle())->format->BytesPerPixel, 4);
  Screen screen;
  std::mt19937 rng(11);
  auto any = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const struct { int w, h; } sizes[] = {{1024, 768}, {700, 400}, {961, 601}, {320, 480}};
  int frame = 0;
  for (const auto& size : sizes) {
    SDL_SetWindowSize(window.Handle(), size.w, size.h);
    // A new surface holds whatever it holds: every pixel of it must be drawn.
    SDL_Surface* fresh = SDL_GetWindowSurface(window.Handle());
    SDL_FillRect(fresh, nullptr, 0xDEADBEEF);
    for (int k = 0; k < 60; ++k, ++frame) {
      switch (any(12)) {
        case 0:  // a change of mode with nothing drawn yet: a black picture
          screen.SetMode(screen.Mode() == ScreenMode::Vga12h ? ScreenMode::Vga13h
                                                             : ScreenMode::Vga12h);
          break;
        case 1:  // a change of mode, then a phase's first drawing
          screen.SetMode(screen.Mode() == ScreenMode::Vga12h ? ScreenMode::Vga13h
                                                             : ScreenMode::Vga12h);
          screen.FillBox({any(320), any(200)}, {any(320), any(200)}, any(256));
          break;
        case 2: screen.Clear(); break;
        default:
          if (screen.Width() == 0) screen.SetMode(ScreenMode::Vga12h);
          // An outline, a line, a filled box, pixel snow, a letter: one of each kind
          // of change, anywhere and in any colour.
          screen.DrawBox({any(700) - 30, any(500) - 10}, {any(700) - 30, any(500) - 10}, any(256));
          screen.DrawLine({any(640), any(480)}, {any(640), any(480)}, any(256));
          if (any(3) == 0) screen.FillBox({any(640), any(480)}, {any(640), any(480)}, any(256));
          for (int p = any(40); p > 0; --p) screen.SetPixel({any(640), any(480)}, any(256));
          screen.LocateCursor(1 + any(screen.TextRows()), 1 + any(screen.TextColumns()));
          screen.PrintChar(static_cast<unsigned char>('A' + any(26)));
          break;
      }
      // Now and then two draws go into one frame, as a batch of steps does.
      if (any(4) == 0) continue;
      ASSERT_TRUE(window.Present(screen)) << window.Error();
      const SDL_Surface* surface = SDL_GetWindowSurface(window.Handle());
      ASSERT_EQ(surface->w, size.w);
      ASSERT_EQ(FirstDifference(surface, Expected(screen, surface)), "")
          << "frame " << frame << " in " << size.w << "x" << size.h;
    }
  }
}

}  // namespace
}  // namespace vurn::sdl
