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
// When no TEXTINPUT comes with a printable key soon enough (on Wayland, for a keyboard
// that appeared after the start; in a dead-key or compose sequence), the key's own
// keysym gives its character, so that no press is lost.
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
//
// The text of a key can come later than its KEYDOWN: an input method (X's own, for a
// dead key or a compose sequence, or a server's) types it as an event of its own, and
// on a busy machine that event can miss the KEYDOWN's batch, stamped some milliseconds
// after it. So a key that left its text to a TEXTINPUT waits for it: until the next
// KEYDOWN, until a text comes (the key's, joined to it), or until kTextWaitMs have
// passed since it went down, at the end of a batch; only then does it take its
// keysym's character. Keys that give their own text give it at once.
class KeyboardReader {
 public:
  // The longest a key waits for its text: two frames at 60 Hz, short enough that no
  // child hears the difference, long enough for a starved input method.
  static constexpr Uint32 kTextWaitMs = 30;

  struct Result {
    std::vector<std::string> keys;  // key texts for the queue, in order
    bool wentDown = false;          // a key went down (not a repeat): it ends a timed wait
  };

  Result OnEvent(const SDL_Event& event);
  // Every event SDL had waiting has been read, at `now` (SDL_GetTicks()): a key that
  // has waited kTextWaitMs for its TEXTINPUT takes its character from its keysym.
  Result EndOfBatch(Uint32 now);
  // Something that is not a key comes next (a click): a key still waiting for its
  // text takes its keysym's character now, so that it keeps its place before it.
  Result StopWaiting();
  // The SDL_GetTicks() time at which a key waiting for its text stops waiting, if one
  // does: the host wakes then to read it.
  std::optional<Uint32> WaitingUntil() const;

 private:
  void TakeFromKeysym(Result& r);

  // What the KEYDOWN just before said about the TEXTINPUT that may follow it.
  enum class Before { Nothing, KeyGaveItsText, KeyLeftItsText };
  Before before_ = Before::Nothing;
  Uint32 beforeTimestamp_ = 0;
  keys::Press press_;                      // that KEYDOWN, as the key rules take it
  std::optional<std::string> fromKeysym_;  // that KEYDOWN's key text, should no text come
  bool modifierDown_ = false;              // that KEYDOWN was a modifier's
  // That KEYDOWN went down (no repeat) and waits for its text: the show hears of it
  // with its key text, so that a timed wait it ends finds the key in the queue.
  bool wentDownWaiting_ = false;
  // The last KEYDOWN's character came from its keysym: a TEXTINPUT that turns up
  // after all, before the next key goes down, is that key's and is dropped.
  bool tookKeysym_ = false;
};

}  // namespace vurn::sdl
