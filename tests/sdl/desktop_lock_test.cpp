// SDL's own grab, the lock where a window system has none of its own: held from Take()
// to Release(), through the focus going and coming back. Runs on SDL's dummy video
// driver, which keeps the window's grab state as SDL's own code sets it.
#include "platform/sdl/desktop_lock.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/sdl/show_windows.h"

namespace vurn::sdl {
namespace {

class SdlGrabLockTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  static bool KeyboardGrabbed(SDL_Window* w) {
    return (SDL_GetWindowFlags(w) & SDL_WINDOW_KEYBOARD_GRABBED) != 0;
  }
  static bool MouseGrabbed(SDL_Window* w) {
    return (SDL_GetWindowFlags(w) & SDL_WINDOW_MOUSE_GRABBED) != 0;
  }
};

TEST_F(SdlGrabLockTest, HoldsBothGrabsThroughFocusChangesUntilReleased) {
  ShowWindows windows(true, 0);
  ASSERT_TRUE(windows.Ok()) << windows.Error();
  SDL_Window* w = windows.Handle();
  SdlGrabLock lock(windows);
  lock.Take();
  EXPECT_TRUE(KeyboardGrabbed(w));
  EXPECT_TRUE(MouseGrabbed(w));
  // Another window takes the focus for a while, then the show gets it back: what the
  // desktop dropped is asked for again, and both are held.
  for (int round = 0; round < 2; ++round) {
    lock.FocusLost();
    lock.FocusGained();
    EXPECT_TRUE(KeyboardGrabbed(w)) << "after focus change " << round;
    EXPECT_TRUE(MouseGrabbed(w)) << "after focus change " << round;
  }
  lock.Release();
  EXPECT_FALSE(KeyboardGrabbed(w));
  EXPECT_FALSE(MouseGrabbed(w));
}

}  // namespace
}  // namespace vurn::sdl
