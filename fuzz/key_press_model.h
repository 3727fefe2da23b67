// The key-mapping fuzz target's second job: what the keyboard reader may give for each
// event, from what came before. One press, one key: a KEYDOWN gives the key before's
// keysym character when that one still waits for a TEXTINPUT, then its own text if it
// has one; the end of a batch gives that character once the key has waited its time; a
// TEXTINPUT within that time of a KEYDOWN is that key's (nothing more when the key gave
// its own text), and the late TEXTINPUT of a key whose character already came from its
// keysym adds nothing. A KEYUP gives nothing.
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
  // Whether the reader says a key went down; unset where either will do.
  std::optional<bool> wentDown = false;
  bool ends = false;  // the event ends the wait for the last KEYDOWN's text
};

class KeyPressModel {
 public:
  // What the reader may give for `g`.
  Expected Expect(const GeneratedEvent& g) const {
    Expected x;
    const std::size_t pending = pending_ ? 1 : 0;
    const bool pendingWentDown = pending_ && pendingWentDown_;
    switch (g.kind) {
      case EventKind::KeyDown: {
        const SDL_Keysym& k = g.event.key.keysym;
        const bool down = g.event.key.repeat == 0;
        x.own = vurn::sdl::KeyDownText(k.sym, k.scancode, k.mod);
        x.fewest = x.most = pending + (x.own ? 1 : 0);
        const bool waits = !x.own && vurn::sdl::KeysymText(k.sym, k.scancode, k.mod).has_value();
        // A key that waits for its text tells of going down with it.
        x.wentDown = pendingWentDown || (!waits && down);
        break;
      }
      case EventKind::EndOfBatch:
        x.ends = waiting_ && g.event.common.timestamp - lastDownTimestamp_ >= kWait;
        x.fewest = x.most = x.ends ? pending : 0;
        x.wentDown = x.ends && pendingWentDown;
        break;
      case EventKind::Text: {
        const Uint32 t = g.event.text.timestamp;
        x.characters = true;
        const std::size_t typed = std::strlen(g.event.text.text);
        x.ends = true;
        if (waiting_ && t - lastDownTimestamp_ <= kWait) {
          // That key's: one key text for it, none when it gave its own, what was typed
          // when it was a modifier's.
          x.fewest = x.most = pending;
          if (!pending && !lastDownGaveText_) x.most = typed;
          x.wentDown = pendingWentDown;
        } else if (!waiting_ && keysymTaken_) {
          x.ends = false;  // the late text of a key that took its keysym's character
        } else {
          x.fewest = pending;
          x.most = pending + typed;
          x.wentDown = true;
        }
        break;
      }
      case EventKind::KeyUp:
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
        waiting_ = true;
        keysymTaken_ = false;
        // It left its text to a TEXTINPUT, and its keysym has a character, which comes
        // out should no TEXTINPUT come in time.
        pending_ = !x.own && vurn::sdl::KeysymText(k.sym, k.scancode, k.mod).has_value();
        pendingWentDown_ = g.event.key.repeat == 0;
        return;
      }
      case EventKind::EndOfBatch:
        if (!x.ends) return;
        keysymTaken_ = given > 0;  // once it came out, a late TEXTINPUT adds nothing
        break;
      case EventKind::Text:
        if (!x.ends) {
          keysymTaken_ = false;
          return;
        }
        keysymTaken_ = false;
        break;
      case EventKind::KeyUp:
      case EventKind::Other: return;  // changes nothing
    }
    waiting_ = false;
    pending_ = false;
  }

 private:
  static constexpr Uint32 kWait = vurn::sdl::KeyboardReader::kTextWaitMs;
  bool waiting_ = false;  // the last KEYDOWN may still get a TEXTINPUT
  bool lastDownGaveText_ = false;
  Uint32 lastDownTimestamp_ = 0;
  bool pending_ = false;  // and gives its keysym's character should none come
  bool pendingWentDown_ = false;
  bool keysymTaken_ = false;
};

}  // namespace vurn::fuzz
