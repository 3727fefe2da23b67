// SDL's keyboard events as the show's key texts: one character for an ordinary key,
// NUL plus the PC scan code for an extended key.
//
// SDL reports a key press as a KEYDOWN and, for a key that types a character, a
// TEXTINPUT right after it (same timestamp). One press must give one key text, so each
// KEYDOWN either gives its key text itself and the TEXTINPUT after it is dropped (Esc,
// Enter, the arrows, F-keys, Alt+letter, Ctrl+letter, ...), or gives none and leaves it
// to the TEXTINPUT, which knows the layout, Shift, Caps Lock, dead keys and compose
// (every printable key). A dead key, a compose key and a key in the middle of a compose
// sequence get no TEXTINPUT; a key whose text is beyond ASCII gives NUL and its place's
// scan code: one key text for each press, whatever the layout.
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

#include "platform/model/key_rules.h"

namespace vurn::sdl {

// A key's place as the key rules name it (platform/model/key_rules.h): "KeyQ" for
// SDL_SCANCODE_Q, "" for a key the rules do not know.
std::string_view PlaceOf(SDL_Scancode scancode);

// The press of a KEYDOWN as the key rules take it. `mod` is the modifier state with the
// key, KMOD_NUM included; left Alt is Alt, right Alt AltGr (which types characters
// on the layouts that have it, and on the others types what the key types alone).
keys::Press PressOf(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod);

// Whether a key only acts as a modifier (Shift, Ctrl, Alt, AltGr, the lock keys) and
// gives no key text. A compose key, although on the place of one (right Alt, say), is
// a key of its own: its keysym is no modifier's.
bool ActsAsModifier(SDL_Keycode sym);

// The key text a KEYDOWN gives itself, or nothing when the TEXTINPUT that follows it
// (if any) has the key text.
std::optional<std::string> KeyDownText(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod);

// The key text of a KEYDOWN that got no TEXTINPUT: its own text, or the character its
// keysym gives (the layout's letter with Shift and Caps Lock applied, the keypad's
// symbols, the layout's unshifted character shifted as a US keyboard shifts it: the
// layout's own shifted symbols are known only to the text input), or, when that is
// none or beyond ASCII, NUL and the scan code of its place. Nothing for a modifier.
std::optional<std::string> KeysymText(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod);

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
  keys::Press press_;                      // that KEYDOWN, as the key rules take it
  std::optional<std::string> fromKeysym_;  // that KEYDOWN's key text, should no text come
  bool modifierDown_ = false;              // that KEYDOWN was a modifier's
  // The last KEYDOWN's character came from its keysym: a TEXTINPUT that turns up
  // after all, before the next key goes down, is that key's and is dropped.
  bool tookKeysym_ = false;
};

}  // namespace vurn::sdl
