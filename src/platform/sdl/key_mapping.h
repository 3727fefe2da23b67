// SDL's keyboard events as the show's key texts: one character for an ordinary key,
// NUL plus the PC scan code for an extended key.
//
// SDL reports a key press as a KEYDOWN and, for a key that types a character, a
// TEXTINPUT right after it (same timestamp). One press must give one key text, so each
// KEYDOWN either gives its key text itself and the TEXTINPUT after it is dropped (Esc,
// Enter, the arrows, F-keys, Alt+letter, Ctrl+letter, ...), or gives none and leaves it
// to the TEXTINPUT, which knows the layout, Shift and Caps Lock (every printable key).
#pragma once

#include <SDL.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vurn::sdl {

// The key text a KEYDOWN gives itself, or nothing when the TEXTINPUT that follows it
// (if any) has the key text. `mod` is the modifier state with the key, KMOD_NUM included.
std::optional<std::string> KeyDownText(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod);

// The key texts a TEXTINPUT gives: each character from ASCII 32 to 126; every other
// character is dropped.
std::vector<std::string> TextInputKeys(std::string_view utf8);

// Pairs each KEYDOWN with its TEXTINPUT.
class KeyboardReader {
 public:
  struct Result {
    std::vector<std::string> keys;  // key texts for the queue, in order
    bool wentDown = false;          // a key went down (not a repeat): it ends a timed wait
  };

  Result OnEvent(const SDL_Event& event);

 private:
  // What the KEYDOWN just before said about the TEXTINPUT that may follow it.
  enum class Before { Nothing, KeyGaveItsText, KeyLeftItsText };
  Before before_ = Before::Nothing;
  Uint32 beforeTimestamp_ = 0;
};

}  // namespace vurn::sdl
