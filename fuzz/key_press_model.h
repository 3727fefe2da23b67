// The key-mapping fuzz target's second job: what the keyboard reader may give for each
// event, from what came before. One press, one key: a KEYDOWN gives at most its own
// text, after the keysym's character of the key before when that one got no TEXTINPUT;
// a KEYUP or the end of a batch gives at most that character; a TEXTINPUT right after a
// KEYDOWN that gave its own text adds nothing, and neither does the late TEXTINPUT of a
// key whose character already came from its keysym.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>

#include "key_events.h"
#include "platform/sdl/key_mapping.h"

namespace vurn::fuzz {

struct Expected {
  std::size_t fewest = 0, most = 0;  // key texts
  std::optional<std::string> own;    // the event's own text, which comes last
  bool characters = false;           // every key text is what a key typed: a printable
                                     // character, or NUL and a scan code
  // Whether the reader says a key went down; a TEXTINPUT may say either (the key's
  // KEYDOWN may have left that to it).
  std::optional<bool> wentDown = false;
};

class KeyPressModel {
 public:
  // What the reader may give for `g`.
  Expected Expect(const GeneratedEvent& g) const {
    Expected x;
    const std::size_t pending = keysymPending_ ? 1 : 0;
    switch (g.kind) {
      case EventKind::KeyDown: {
        const SDL_Keysym& k = g.event.key.keysym;
        x.own = vurn::sdl::KeyDownText(k.sym, k.scancode, k.mod);
        x.fewest = x.own ? 1 : 0;
        x.most = x.fewest + pending;
        x.wentDown = g.event.key.repeat == 0;
        break;
      }
      case EventKind::KeyUp:
      case EventKind::EndOfBatch: x.most = pending; break;
      case EventKind::Text: {
        const Uint32 t = g.event.text.timestamp;
        x.characters = true;
        x.wentDown.reset();
        x.most = std::strlen(g.event.text.text) + pending;
        // The KEYDOWN's own text, or the keysym's character handed over already.
        if ((lastDownGaveText_ && lastDownTimestamp_ == t) || keysymTaken_) x.most = 0;
        // Text that is not the last key's own hands that key's character over first.
        if (keysymPending_ && !(lastDownTimestamp_ == t || lastDownTimestamp_ + 1 == t))
          x.fewest = 1;
        break;
      }
      case EventKind::Other: break;
    }
    return x;
  }

  // `g` gave `given` key texts.
  void Saw(const GeneratedEvent& g, const Expected& x, std::size_t given) {
    switch (g.kind) {
      case EventKind::KeyDown: {
        const SDL_Keysym& k = g.event.key.keysym;
        lastDownGaveText_ = x.own.has_value();
        lastDownTimestamp_ = g.event.key.timestamp;
        keysymTaken_ = false;
        // It left its text to a TEXTINPUT, and its keysym has a character, which comes
        // out should no TEXTINPUT follow.
        keysymPending_ = !x.own && vurn::sdl::KeysymText(k.sym, k.scancode, k.mod).has_value();
        return;
      }
      case EventKind::KeyUp:
      case EventKind::EndOfBatch:
        keysymTaken_ = given > 0;  // once it came out, a late TEXTINPUT adds nothing
        break;
      case EventKind::Text: keysymTaken_ = false; break;
      case EventKind::Other: return;  // changes nothing
    }
    keysymPending_ = false;
    lastDownGaveText_ = false;
  }

 private:
  bool lastDownGaveText_ = false;
  Uint32 lastDownTimestamp_ = 0;
  bool keysymPending_ = false;
  bool keysymTaken_ = false;
};

}  // namespace vurn::fuzz
