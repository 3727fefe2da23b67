// SDL's keyboard events as the show's key texts: one character for an ordinary key,
// NUL plus the PC scan code for an extended key.
//
// SDL reports a key press as a KEYDOWN and, for a key that types a character, a
// TEXTINPUT right after it (same timestamp). One press must give one key text, so each
// KEYDOWN either gives its key text itself and the TEXTINPUT after it is dropped (Esc,
// Enter, the arrows, F-keys, Alt+letter, Ctrl+letter, ...), or gives none and leaves it
// to the TEXTINPUT, which knows the layout, Shift and Caps Lock (every printable key).
// When no TEXTINPUT comes with a printable key among the events waiting at the time (on
// Wayland, for a keyboard that appeared after the start), the key's own keysym gives
// its character, so that no press is lost.
//
// A press of a mouse button, a finger or a pen is a key too (PointerPressKey()).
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

// The character a printable key's keysym gives, for a KEYDOWN that got no TEXTINPUT:
// the layout's letter with Shift and Caps Lock applied, the keypad's symbols, and for
// the other keys the layout's unshifted character, shifted as a US keyboard shifts it
// (the layout's own shifted symbols are known only to the text input).
std::optional<std::string> KeysymText(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod);

// The key texts a TEXTINPUT gives: each character from ASCII 32 to 126; every other
// character is dropped.
std::vector<std::string> TextInputKeys(std::string_view utf8);

// Whether an event is one press of a mouse button or of a finger on a touch screen (a
// pen comes as one or the other). SDL mirrors each touch as mouse events and can mirror
// the mouse as touches; those copies are not presses of their own.
bool IsPointerPress(const SDL_Event& event);

// Pairs each KEYDOWN with its TEXTINPUT.
class KeyboardReader {
 public:
  struct Result {
    std::vector<std::string> keys;  // key texts for the queue, in order
    bool wentDown = false;          // a key went down (not a repeat): it ends a timed wait
  };

  Result OnEvent(const SDL_Event& event);
  // Every event SDL had waiting has been read: a key still waiting for its TEXTINPUT
  // takes its character from its keysym.
  Result EndOfBatch();

 private:
  void TakeFromKeysym(Result& r);

  // What the KEYDOWN just before said about the TEXTINPUT that may follow it.
  enum class Before { Nothing, KeyGaveItsText, KeyLeftItsText };
  Before before_ = Before::Nothing;
  Uint32 beforeTimestamp_ = 0;
  std::optional<std::string> fromKeysym_;  // that KEYDOWN's character, should no text come
  // The last KEYDOWN's character came from its keysym: a TEXTINPUT that turns up
  // after all, before the next key goes down, is that key's and is dropped.
  bool tookKeysym_ = false;
};

}  // namespace vurn::sdl
