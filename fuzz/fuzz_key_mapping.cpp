// SDL's keyboard events as key texts, on any sequence of events: every key text has a
// shape the key queue and the step routine know (a printable character, a control code,
// or NUL and a scan code); a KEYDOWN gives at most its own text, plus the keysym's
// character of the key before when that one got no TEXTINPUT; the end of a batch of
// events gives at most that character; a TEXTINPUT right after a KEYDOWN that gave its
// own text adds nothing, and neither does the late TEXTINPUT of a key whose character
// already came from its keysym: one press, one key.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/sdl/key_mapping.h"

namespace {

bool IsKeyText(const std::string& t) {
  if (t.size() == 2) return t[0] == '\0' && t[1] != '\0';
  if (t.size() != 1) return false;
  const auto c = static_cast<unsigned char>(t[0]);
  return (c >= 32 && c <= 126) || (c >= 1 && c <= 26) || c == 27;  // 1..26: Ctrl, Enter, Tab...
}

// Reads the fuzzer's bytes as a stream of small numbers.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Empty() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
  std::int32_t Long() { return static_cast<std::int32_t>(Word() | (std::uint32_t{Word()} << 16)); }

 private:
  const std::uint8_t* data_;
  std::size_t size_, at_ = 0;
};

// A keycode as SDL gives it: mostly a real one (a character or a scancode's key), now and
// then any value at all.
SDL_Keycode Keycode(Bytes& in) {
  const std::uint8_t kind = in.Byte();
  if (kind < 128) return static_cast<SDL_Keycode>(in.Byte());
  if (kind < 240) return SDL_SCANCODE_TO_KEYCODE(in.Word() % SDL_NUM_SCANCODES);
  return static_cast<SDL_Keycode>(in.Long());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  vurn::sdl::KeyboardReader reader;
  Uint32 timestamp = 1;
  bool lastDownGaveText = false;
  Uint32 lastDownTimestamp = 0;
  // The last KEYDOWN left its text to a TEXTINPUT and its keysym has a character, which
  // comes out should no TEXTINPUT follow; once it came out, a late TEXTINPUT adds nothing.
  bool keysymPending = false;
  bool keysymTaken = false;
  // What a KEYDOWN, KEYUP or end of batch may hand over first: the key before's character.
  const auto leftover = [&](const std::vector<std::string>& keys, std::size_t own) {
    FUZZ_CHECK(keys.size() >= own && keys.size() - own <= (keysymPending ? 1u : 0u));
    const bool handed = keys.size() > own;
    if (handed) FUZZ_CHECK(keys[0].size() == 1 && keys[0][0] >= 32 && keys[0][0] <= 126);
    keysymPending = false;
    keysymTaken = handed;
  };
  while (!in.Empty()) {
    // Each event starts with a byte: bit 7 moves the clock on by 1 + bits 0-2 (most
    // events keep the timestamp, so TEXTINPUTs meet the KEYDOWNs they belong to),
    // bits 4-6 choose the event, bit 3 marks a KEYDOWN as a repeat.
    const std::uint8_t what = in.Byte();
    if (what & 0x80) timestamp += 1 + (what & 0x07);
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    switch ((what >> 4) & 0x07) {
      case 0:
      case 1:
      case 2: {
        e.type = SDL_KEYDOWN;
        e.key.timestamp = timestamp;
        e.key.repeat = (what & 0x08) ? 1 : 0;
        e.key.keysym.scancode = static_cast<SDL_Scancode>(in.Word() % SDL_NUM_SCANCODES);
        e.key.keysym.sym = Keycode(in);
        e.key.keysym.mod = in.Word();
        const auto own =
            vurn::sdl::KeyDownText(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod);
        FUZZ_CHECK(!own || IsKeyText(*own));
        const auto r = reader.OnEvent(e);
        leftover(r.keys, own ? 1u : 0u);
        keysymTaken = false;
        if (own) FUZZ_CHECK(r.keys.back() == *own);
        FUZZ_CHECK(r.wentDown == (e.key.repeat == 0));
        lastDownGaveText = own.has_value();
        lastDownTimestamp = timestamp;
        keysymPending =
            !own && vurn::sdl::KeysymText(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod)
                        .has_value();
        continue;
      }
      case 3: {
        e.type = SDL_KEYUP;
        e.key.timestamp = timestamp;
        e.key.keysym.scancode = static_cast<SDL_Scancode>(in.Word() % SDL_NUM_SCANCODES);
        e.key.keysym.sym = Keycode(in);
        e.key.keysym.mod = in.Word();
        const auto r = reader.OnEvent(e);
        leftover(r.keys, 0);
        FUZZ_CHECK(!r.wentDown);
        break;
      }
      case 4:
      case 5: {
        e.type = SDL_TEXTINPUT;
        e.text.timestamp = timestamp;
        const std::size_t n = in.Byte() % sizeof e.text.text;  // room for the NUL
        for (std::size_t i = 0; i < n; ++i) e.text.text[i] = static_cast<char>(in.Byte());
        const std::size_t length = std::strlen(e.text.text);
        const auto r = reader.OnEvent(e);
        FUZZ_CHECK(r.keys.size() <= length + (keysymPending ? 1u : 0u));
        for (const std::string& k : r.keys) {
          FUZZ_CHECK(k.size() == 1 && k[0] >= 32 && k[0] <= 126);
        }
        if (lastDownGaveText && lastDownTimestamp == timestamp) FUZZ_CHECK(r.keys.empty());
        if (keysymTaken) FUZZ_CHECK(r.keys.empty());
        // Text that is not the last key's own hands that key's character over first.
        if (keysymPending &&
            !(lastDownTimestamp == timestamp || lastDownTimestamp + 1 == timestamp)) {
          FUZZ_CHECK(!r.keys.empty());
        }
        keysymPending = false;
        keysymTaken = false;
        break;
      }
      case 6: {
        // Every event SDL had waiting has been read.
        const auto r = reader.EndOfBatch();
        leftover(r.keys, 0);
        FUZZ_CHECK(!r.wentDown);
        break;
      }
      default: {
        // Anything else the window sees gives no keys.
        e.type = (what & 1) ? SDL_MOUSEMOTION : SDL_WINDOWEVENT;
        const auto r = reader.OnEvent(e);
        FUZZ_CHECK(r.keys.empty() && !r.wentDown);
        continue;
      }
    }
    lastDownGaveText = false;
  }
  return 0;
}
