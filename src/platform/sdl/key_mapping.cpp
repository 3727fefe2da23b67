#include "platform/sdl/key_mapping.h"

#include "platform/model/key_text.h"

namespace vurn::sdl {
namespace {

struct ScancodePlace {
  SDL_Scancode scancode;
  std::string_view place;
};

// The keys whose place is not one of a run (letters, digits, F-keys, keypad digits).
constexpr ScancodePlace kPlaces[] = {
    {SDL_SCANCODE_RETURN, "Enter"},
    {SDL_SCANCODE_RETURN2, "Enter"},
    {SDL_SCANCODE_ESCAPE, "Escape"},
    {SDL_SCANCODE_BACKSPACE, "Backspace"},
    {SDL_SCANCODE_TAB, "Tab"},
    {SDL_SCANCODE_SPACE, "Space"},
    {SDL_SCANCODE_MINUS, "Minus"},
    {SDL_SCANCODE_EQUALS, "Equal"},
    {SDL_SCANCODE_LEFTBRACKET, "BracketLeft"},
    {SDL_SCANCODE_RIGHTBRACKET, "BracketRight"},
    {SDL_SCANCODE_BACKSLASH, "Backslash"},
    // The ISO keyboard's key left of Enter, where US keyboards have the backslash.
    {SDL_SCANCODE_NONUSHASH, "Backslash"},
    {SDL_SCANCODE_SEMICOLON, "Semicolon"},
    {SDL_SCANCODE_APOSTROPHE, "Quote"},
    {SDL_SCANCODE_GRAVE, "Backquote"},
    {SDL_SCANCODE_COMMA, "Comma"},
    {SDL_SCANCODE_PERIOD, "Period"},
    {SDL_SCANCODE_SLASH, "Slash"},
    {SDL_SCANCODE_NONUSBACKSLASH, "IntlBackslash"},
    {SDL_SCANCODE_INTERNATIONAL1, "IntlRo"},
    {SDL_SCANCODE_INTERNATIONAL3, "IntlYen"},
    {SDL_SCANCODE_CAPSLOCK, "CapsLock"},
    {SDL_SCANCODE_SCROLLLOCK, "ScrollLock"},
    {SDL_SCANCODE_NUMLOCKCLEAR, "NumLock"},
    {SDL_SCANCODE_INSERT, "Insert"},
    {SDL_SCANCODE_HOME, "Home"},
    {SDL_SCANCODE_PAGEUP, "PageUp"},
    {SDL_SCANCODE_DELETE, "Delete"},
    {SDL_SCANCODE_END, "End"},
    {SDL_SCANCODE_PAGEDOWN, "PageDown"},
    {SDL_SCANCODE_RIGHT, "ArrowRight"},
    {SDL_SCANCODE_LEFT, "ArrowLeft"},
    {SDL_SCANCODE_DOWN, "ArrowDown"},
    {SDL_SCANCODE_UP, "ArrowUp"},
    {SDL_SCANCODE_KP_DIVIDE, "NumpadDivide"},
    {SDL_SCANCODE_KP_MULTIPLY, "NumpadMultiply"},
    {SDL_SCANCODE_KP_MINUS, "NumpadSubtract"},
    {SDL_SCANCODE_KP_PLUS, "NumpadAdd"},
    {SDL_SCANCODE_KP_ENTER, "NumpadEnter"},
    {SDL_SCANCODE_KP_PERIOD, "NumpadDecimal"},
    {SDL_SCANCODE_APPLICATION, "ContextMenu"},
    {SDL_SCANCODE_LCTRL, "ControlLeft"},
    {SDL_SCANCODE_LSHIFT, "ShiftLeft"},
    {SDL_SCANCODE_LALT, "AltLeft"},
    {SDL_SCANCODE_LGUI, "MetaLeft"},
    {SDL_SCANCODE_RCTRL, "ControlRight"},
    {SDL_SCANCODE_RSHIFT, "ShiftRight"},
    {SDL_SCANCODE_RALT, "AltRight"},
    {SDL_SCANCODE_RGUI, "MetaRight"},
};

constexpr std::string_view kLetters[26] = {
    "KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG", "KeyH", "KeyI",
    "KeyJ", "KeyK", "KeyL", "KeyM", "KeyN", "KeyO", "KeyP", "KeyQ", "KeyR",
    "KeyS", "KeyT", "KeyU", "KeyV", "KeyW", "KeyX", "KeyY", "KeyZ",
};
// SDL counts the digit row and the keypad's digits from 1, with 0 last.
constexpr std::string_view kDigits[10] = {"Digit1", "Digit2", "Digit3", "Digit4", "Digit5",
                                          "Digit6", "Digit7", "Digit8", "Digit9", "Digit0"};
constexpr std::string_view kKeypadDigits[10] = {"Numpad1", "Numpad2", "Numpad3", "Numpad4",
                                                "Numpad5", "Numpad6", "Numpad7", "Numpad8",
                                                "Numpad9", "Numpad0"};
constexpr std::string_view kFunctionKeys[12] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                "F7", "F8", "F9", "F10", "F11", "F12"};

// The character a printable key's keysym types, as UTF-8; "" for none.
std::string KeysymCharacter(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
  switch (scancode) {
    case SDL_SCANCODE_KP_PLUS: return "+";
    case SDL_SCANCODE_KP_MINUS: return "-";
    case SDL_SCANCODE_KP_MULTIPLY: return "*";
    case SDL_SCANCODE_KP_DIVIDE: return "/";
    case SDL_SCANCODE_KP_PERIOD: return ".";
    case SDL_SCANCODE_KP_0: return "0";
    default: break;
  }
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    return std::string(1, static_cast<char>('1' + (scancode - SDL_SCANCODE_KP_1)));
  }
  // A character beyond ASCII (SDL's keysym is its code point) gives the same key
  // text as no character.
  if (sym < 32 || sym > 126) return "";
  // On Windows a dead key's keysym is its accent; a key with no text typed nothing,
  // as on X11, where a dead key has no keysym at all and gives NUL and its place.
  if (std::string_view("^`~'\"").find(static_cast<char>(sym)) != std::string_view::npos) return "";
  const bool shift = (mod & KMOD_SHIFT) != 0;
  char c = static_cast<char>(sym);
  if (c >= 'a' && c <= 'z') {
    const bool caps = (mod & KMOD_CAPS) != 0;
    if (shift != caps) c = static_cast<char>(c - 'a' + 'A');
    return std::string(1, c);
  }
  if (shift) {
    constexpr std::string_view kPlain = "`1234567890-=[]\\;',./";
    constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";
    if (const auto at = kPlain.find(c); at != std::string_view::npos) c = kShifted[at];
  }
  return std::string(1, c);
}

}  // namespace

std::string_view PlaceOf(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return kLetters[s - SDL_SCANCODE_A];
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) return kDigits[s - SDL_SCANCODE_1];
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_0) return kKeypadDigits[s - SDL_SCANCODE_KP_1];
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return kFunctionKeys[s - SDL_SCANCODE_F1];
  for (const ScancodePlace& p : kPlaces) {
    if (p.scancode == s) return p.place;
  }
  return "";
}

keys::Press PressOf(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
  keys::Press p;
  p.place = PlaceOf(scancode);
  if (mod & KMOD_SHIFT) p.modifiers |= keys::kShift;
  if (mod & KMOD_CTRL) p.modifiers |= keys::kCtrl;
  if (mod & KMOD_LALT) p.modifiers |= keys::kAlt;
  if (mod & (KMOD_RALT | KMOD_MODE)) p.modifiers |= keys::kAltGraph;
  if (mod & KMOD_GUI) p.modifiers |= keys::kMeta;
  if (mod & KMOD_NUM) p.modifiers |= keys::kNumLock;
  if (mod & KMOD_CAPS) p.modifiers |= keys::kCapsLock;
  if (sym >= SDLK_a && sym <= SDLK_z) p.layoutLetter = static_cast<char>(sym);
  return p;
}

bool ActsAsModifier(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK: return true;
    default: return false;
  }
}

std::optional<std::string> KeyDownText(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
  return keys::OwnKeyText(PressOf(sym, scancode, mod));
}

std::optional<std::string> KeysymText(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
  const keys::Press press = PressOf(sym, scancode, mod);
  if (auto own = keys::OwnKeyText(press)) return own;
  if (ActsAsModifier(sym)) return std::nullopt;
  return keys::TypedKeyText(press, KeysymCharacter(sym, scancode, mod));
}

bool IsPointerPress(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN: return event.button.which != SDL_TOUCH_MOUSEID;
    case SDL_FINGERDOWN: return event.tfinger.touchId != SDL_MOUSE_TOUCHID;
    default: return false;
  }
}

void KeyboardReader::TakeFromKeysym(Result& r) {
  if (before_ == Before::KeyLeftItsText && fromKeysym_) {
    r.keys.push_back(std::move(*fromKeysym_));
    r.wentDown = r.wentDown || wentDownWaiting_;
    tookKeysym_ = true;
  }
  fromKeysym_.reset();
  wentDownWaiting_ = false;
  before_ = Before::Nothing;
}

KeyboardReader::Result KeyboardReader::EndOfBatch(Uint32 now) {
  Result r;
  // Ticks wrap after 49 days; the difference does not.
  if (before_ != Before::Nothing && now - beforeTimestamp_ >= kTextWaitMs) TakeFromKeysym(r);
  return r;
}

KeyboardReader::Result KeyboardReader::StopWaiting() {
  Result r;
  TakeFromKeysym(r);
  return r;
}

std::optional<Uint32> KeyboardReader::WaitingUntil() const {
  if (before_ != Before::KeyLeftItsText || !fromKeysym_) return std::nullopt;
  return beforeTimestamp_ + kTextWaitMs;
}

KeyboardReader::Result KeyboardReader::OnEvent(const SDL_Event& event) {
  Result r;
  switch (event.type) {
    case SDL_KEYDOWN: {
      // The key before got no text: the next key's text, if any, is not its.
      TakeFromKeysym(r);
      const SDL_Keysym& k = event.key.keysym;
      const bool down = event.key.repeat == 0;
      tookKeysym_ = false;
      press_ = PressOf(k.sym, k.scancode, k.mod);
      if (auto text = keys::OwnKeyText(press_)) {
        r.keys.push_back(std::move(*text));
        r.wentDown = r.wentDown || down;
        before_ = Before::KeyGaveItsText;
      } else {
        before_ = Before::KeyLeftItsText;
        fromKeysym_ = KeysymText(k.sym, k.scancode, k.mod);
        modifierDown_ = !fromKeysym_.has_value();
        // A modifier ends a timed wait at once (every key does); a key that waits for
        // its text tells of it with that text.
        if (modifierDown_) {
          r.wentDown = r.wentDown || down;
        } else {
          wentDownWaiting_ = down;
        }
      }
      beforeTimestamp_ = event.key.timestamp;
      break;
    }
    case SDL_TEXTINPUT: {
      // A key's text comes after its KEYDOWN, in the same batch or a later one, with
      // its key's release or another batch's events between at most; never after the
      // next KEYDOWN, and, from an input method on a busy machine, some milliseconds
      // late at most.
      const bool ofThatKey = before_ != Before::Nothing &&
                             event.text.timestamp - beforeTimestamp_ <= kTextWaitMs;
      if (ofThatKey) {
        if (before_ == Before::KeyLeftItsText) {
          // One press, one key text, whatever it typed; a modifier gives none of its
          // own, so what it typed (if ever) is text of no key.
          if (!modifierDown_) {
            r.keys.push_back(keys::TypedKeyText(press_, event.text.text));
            r.wentDown = wentDownWaiting_;
          } else {
            for (std::string& key : keys::TextWithoutKeyTexts(event.text.text))
              r.keys.push_back(std::move(key));
          }
        }
        // else that key gave its own text.
        fromKeysym_.reset();
        wentDownWaiting_ = false;
        before_ = Before::Nothing;
        break;
      }
      if (before_ == Before::Nothing && tookKeysym_) {
        tookKeysym_ = false;  // the late text of a key that already gave its character
        break;
      }
      // Some other text: the key before got none.
      TakeFromKeysym(r);
      tookKeysym_ = false;
      // A character that no key on the keymap types, or an input method's text, comes
      // without a KEYDOWN: each character is a key going down.
      for (std::string& key : keys::TextWithoutKeyTexts(event.text.text))
        r.keys.push_back(std::move(key));
      r.wentDown = true;
      break;
    }
    // A key going up, or anything else, neither gives a key nor ends a wait for a text.
    default: break;
  }
  return r;
}

}  // namespace vurn::sdl
