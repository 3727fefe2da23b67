#include "platform/sdl/key_mapping.h"

#include "platform/model/key_text.h"

namespace vurn::sdl {
namespace {

scan::Form FormOf(Uint16 mod) {
  if (mod & KMOD_ALT) return scan::Form::Alt;
  if (mod & KMOD_CTRL) return scan::Form::Ctrl;
  if (mod & KMOD_SHIFT) return scan::Form::Shift;
  return scan::Form::Plain;
}

// The grey cursor-block keys, and the keypad's digits when Num Lock is off.
std::optional<std::uint8_t> CursorKeyCode(SDL_Scancode s, Uint16 mod) {
  const bool numLock = (mod & KMOD_NUM) != 0;
  switch (s) {
    case SDL_SCANCODE_HOME: return scan::kHome;
    case SDL_SCANCODE_UP: return scan::kUp;
    case SDL_SCANCODE_PAGEUP: return scan::kPageUp;
    case SDL_SCANCODE_LEFT: return scan::kLeft;
    case SDL_SCANCODE_RIGHT: return scan::kRight;
    case SDL_SCANCODE_END: return scan::kEnd;
    case SDL_SCANCODE_DOWN: return scan::kDown;
    case SDL_SCANCODE_PAGEDOWN: return scan::kPageDown;
    case SDL_SCANCODE_INSERT: return scan::kInsert;
    case SDL_SCANCODE_DELETE: return scan::kDelete;
    default: break;
  }
  if (numLock) return std::nullopt;  // the keypad types its digits and point
  switch (s) {
    case SDL_SCANCODE_KP_7: return scan::kHome;
    case SDL_SCANCODE_KP_8: return scan::kUp;
    case SDL_SCANCODE_KP_9: return scan::kPageUp;
    case SDL_SCANCODE_KP_4: return scan::kLeft;
    case SDL_SCANCODE_KP_5: return scan::kKeypadCentre;
    case SDL_SCANCODE_KP_6: return scan::kRight;
    case SDL_SCANCODE_KP_1: return scan::kEnd;
    case SDL_SCANCODE_KP_2: return scan::kDown;
    case SDL_SCANCODE_KP_3: return scan::kPageDown;
    case SDL_SCANCODE_KP_0: return scan::kInsert;
    case SDL_SCANCODE_KP_PERIOD: return scan::kDelete;
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<std::string> KeyDownText(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
  switch (scancode) {
    case SDL_SCANCODE_ESCAPE: return std::string(1, kEsc);
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return std::string("\r");
    case SDL_SCANCODE_BACKSPACE: return std::string("\b");
    case SDL_SCANCODE_TAB:
      if (mod & KMOD_ALT) return ExtendedKey(scan::kAltTab);
      if (mod & KMOD_CTRL) return ExtendedKey(scan::kCtrlTab);
      if (mod & KMOD_SHIFT) return ExtendedKey(scan::kShiftTab);
      return std::string("\t");
    // The Windows keys and the menu key were not on the PC's keyboard; they give the
    // codes later keyboards sent, so that a child pressing them gets a key like any other.
    case SDL_SCANCODE_LGUI: return ExtendedKey(scan::kLeftWindows);
    case SDL_SCANCODE_RGUI: return ExtendedKey(scan::kRightWindows);
    case SDL_SCANCODE_APPLICATION: return ExtendedKey(scan::kMenu);
    default: break;
  }
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
    return ExtendedKey(scan::FunctionKey(scancode - SDL_SCANCODE_F1 + 1, FormOf(mod)));
  }
  if (const auto code = CursorKeyCode(scancode, mod)) return ExtendedKey(*code);
  // Left Alt only: the right one is AltGr on many layouts, where it types characters
  // (AltGr+Q is @ in German) that the TEXTINPUT brings.
  if ((mod & KMOD_LALT) && scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    return ExtendedKey(scan::Letter(static_cast<char>('a' + (scancode - SDL_SCANCODE_A))));
  }
  // Ctrl+letter is the letter's control code, 1 to 26, by the layout's letter.
  if ((mod & KMOD_CTRL) && !(mod & KMOD_ALT) && sym >= SDLK_a && sym <= SDLK_z) {
    return std::string(1, static_cast<char>(sym - SDLK_a + 1));
  }
  return std::nullopt;
}

std::optional<std::string> KeysymText(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod) {
  switch (scancode) {
    case SDL_SCANCODE_KP_PLUS: return "+";
    case SDL_SCANCODE_KP_MINUS: return "-";
    case SDL_SCANCODE_KP_MULTIPLY: return "*";
    case SDL_SCANCODE_KP_DIVIDE: return "/";
    default: break;
  }
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD) {
    // Num Lock off makes these cursor keys, which give their key text themselves.
    if (!(mod & KMOD_NUM)) return std::nullopt;
    if (scancode == SDL_SCANCODE_KP_PERIOD) return ".";
    if (scancode == SDL_SCANCODE_KP_0) return "0";
    return std::string(1, static_cast<char>('1' + (scancode - SDL_SCANCODE_KP_1)));
  }
  // Ctrl with a key that is no letter typed nothing on the PC; Ctrl+letter gives its
  // control code from the KEYDOWN itself.
  if (sym < 32 || sym > 126 || (mod & KMOD_CTRL)) return std::nullopt;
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

std::vector<std::string> TextInputKeys(std::string_view utf8) {
  std::vector<std::string> keys;
  for (const char c : utf8) {
    // Bytes of a character beyond ASCII are all 0x80 or more: dropped with it.
    const auto code = static_cast<unsigned char>(c);
    if (code >= 32 && code <= 126) keys.emplace_back(1, c);
  }
  return keys;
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
    tookKeysym_ = true;
  }
  fromKeysym_.reset();
  before_ = Before::Nothing;
}

KeyboardReader::Result KeyboardReader::EndOfBatch() {
  Result r;
  TakeFromKeysym(r);
  return r;
}

KeyboardReader::Result KeyboardReader::OnEvent(const SDL_Event& event) {
  Result r;
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP && event.type != SDL_TEXTINPUT) return r;
  // Only a TEXTINPUT right after a KEYDOWN can be that key's; anything else means the
  // key got none.
  const Before before = before_;
  const Uint32 beforeTimestamp = beforeTimestamp_;
  if (event.type != SDL_TEXTINPUT) TakeFromKeysym(r);
  before_ = Before::Nothing;
  switch (event.type) {
    case SDL_KEYDOWN: {
      const SDL_Keysym& k = event.key.keysym;
      r.wentDown = event.key.repeat == 0;  // modifiers too: every key ends a timed wait
      tookKeysym_ = false;
      if (auto text = KeyDownText(k.sym, k.scancode, k.mod)) {
        r.keys.push_back(std::move(*text));
        before_ = Before::KeyGaveItsText;
      } else {
        before_ = Before::KeyLeftItsText;
        fromKeysym_ = KeysymText(k.sym, k.scancode, k.mod);
      }
      beforeTimestamp_ = event.key.timestamp;
      break;
    }
    case SDL_TEXTINPUT: {
      // SDL sends a key's TEXTINPUT right after its KEYDOWN, stamped in the same
      // millisecond or, when the clock ticks between the two, the next one.
      const bool ofThatKey =
          before != Before::Nothing && event.text.timestamp - beforeTimestamp <= 1;
      if (ofThatKey) {
        fromKeysym_.reset();
        if (before == Before::KeyGaveItsText) break;  // that key gave its text
      } else if (before == Before::Nothing && tookKeysym_) {
        tookKeysym_ = false;  // the late text of a key that already gave its character
        break;
      } else {
        // Some other text: the key before it got none.
        before_ = before;
        TakeFromKeysym(r);
        tookKeysym_ = false;
      }
      for (std::string& key : TextInputKeys(event.text.text)) r.keys.push_back(std::move(key));
      // A character that no key on the keymap types comes without a KEYDOWN: that
      // is a key going down too.
      if (!ofThatKey) r.wentDown = true;
      break;
    }
    default: break;
  }
  return r;
}

}  // namespace vurn::sdl
