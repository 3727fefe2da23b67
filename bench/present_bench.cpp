// What a frame costs the real program: Window::Present on a real SDL window, the way
// the host calls it, for the kinds of frame the show makes. By default on SDL's dummy
// video driver, which keeps the window's pixels in memory, so the figures are the
// comparison of frames, the scaling and the copy into the window; run with
// SDL_VIDEODRIVER=x11 (and a DISPLAY) to add the X server's part.
//
//   VURN_PRESENT_SIZE=WxH  the window's size (default 1024x768)
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "platform/model/screen.h"
#include "platform/sdl/window.h"

namespace {

using vurn::Point;
using vurn::Screen;
using vurn::ScreenMode;
using vurn::sdl::Window;

// One window for every benchmark, as the program has one.
Window* TheWindow() {
  static Window* window = [] {
    int w = 1024, h = 768;
    if (const char* size = std::getenv("VURN_PRESENT_SIZE")) std::sscanf(size, "%dx%d", &w, &h);
    auto* made = new Window(/*windowed=*/true);
    if (!made->Ok()) {
      std::fprintf(stderr, "present_bench: cannot open a window: %s\n", made->Error().c_str());
      std::exit(1);
    }
    SDL_SetWindowSize(made->Handle(), w, h);
    return made;
  }();
  return window;
}

void Show(benchmark::State& state, Window& window, Screen& screen) {
  if (!window.Present(screen)) state.SkipWithError(window.Error().c_str());
}

// The title's frame: a 327x188 outline, one pixel wide, in a new colour every frame,
// around text that stays.
void TitleFrame(benchmark::State& state) {
  Window& window = *TheWindow();
  Screen screen;
  screen.SetMode(ScreenMode::Vga12h);
  screen.LocateCursor(3, 3);
  for (const char c : std::string("Press a letter, or Space to lock the show")) screen.PrintChar(c);
  Show(state, window, screen);
  int colour = 1;
  for (auto _ : state) {
    colour = colour % 15 + 1;
    screen.DrawBox({1, 1}, {327, 188}, colour);
    Show(state, window, screen);
  }
}

// A letter that switches mode: the whole picture is new, and black but for what the
// phase has drawn by the next frame.
void ModeChange(benchmark::State& state) {
  Window& window = *TheWindow();
  Screen screen;
  bool twelve = true;
  for (auto _ : state) {
    twelve = !twelve;
    screen.SetMode(twelve ? ScreenMode::Vga12h : ScreenMode::Vga13h);
    screen.DrawLine({0, screen.Height() / 2}, {screen.Width() - 1, screen.Height() / 2}, 4);
    Show(state, window, screen);
  }
}

// A phase that clears its own mode's screen and starts with a filled box.
void ClearAndFill(benchmark::State& state) {
  Window& window = *TheWindow();
  Screen screen;
  screen.SetMode(ScreenMode::Vga13h);
  std::mt19937 rng(3);
  for (auto _ : state) {
    // Something on the screen to clear away: a screenful of lines.
    for (int y = 0; y < screen.Height(); y += 4)
      screen.DrawLine({0, y}, {screen.Width() - 1, y}, static_cast<int>(rng() % 256));
    Show(state, window, screen);
    screen.Clear();
    screen.FillBox({100, 60}, {220, 140}, 9);
    Show(state, window, screen);
  }
}

// Pixel snow: 60 pixels dotted about between two frames.
void Snow(benchmark::State& state) {
  Window& window = *TheWindow();
  Screen screen;
  screen.SetMode(ScreenMode::Vga12h);
  std::mt19937 rng(5);
  Show(state, window, screen);
  for (auto _ : state) {
    for (int k = 0; k < 60; ++k) {
      screen.SetPixel({static_cast<int>(rng() % 640), static_cast<int>(rng() % 480)},
                      static_cast<int>(rng() % 16));
    }
    Show(state, window, screen);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  // As the program itself does on X11: the window's shared-memory image, no renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "present_bench: %s\n", SDL_GetError());
    return 1;
  }
  benchmark::RegisterBenchmark("Present/TitleFrame", TitleFrame)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Present/ModeChange", ModeChange)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Present/ClearAndFill", ClearAndFill)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Present/Snow", Snow)->Unit(benchmark::kMicrosecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  delete TheWindow();
  SDL_Quit();
  return 0;
}
