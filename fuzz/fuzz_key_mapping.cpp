// SDL's keyboard events as key texts, on any sequence of events: every key text has a
// shape the key queue and the step routine know (a printable character, a control code,
// or NUL and a scan code), a KEYDOWN gives at most one, a key going up gives none, and a
// TEXTINPUT right after a KEYDOWN that gave its own text adds nothing: one press, one key.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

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
  while (!in.Empty()) {
    // Each event starts with a byte: bit 7 moves the clock on by 1 + bits 0-2 (most
    // events keep the timestamp, so TEXTINPUTs meet the KEYDOWNs they belong to),
    // bits 4-6 choose the event, bit 3 marks a KEYDOWN as a repeat.
    const std::uint8_t what = in.Byte();
    if (what & 0x80) timestamp += 1 + (what & 0x07);
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    switch ((what >> 4) & 0x07) {
      case 0: case 1: case 2: {
        e.type = SDL_KEYDOWN;
        e.key.timestamp = timestamp;
        e.key.repeat = (what & 0x08) ? 1 : 0;
        e.key.keysym.scancode = static_cast<SDL_Scancode>(in.Word() % SDL_NUM_SCANCODES);
        e.key.keysym.sym = Keycode(in);
        e.key.keysym.mod = in.Word();
        const auto own = vurn::sdl::KeyDownText(e.key.keysym.sym, e.key.keysym.scancode,
                                                e.key.keysym.mod);
        FUZZ_CHECK(!own || IsKeyText(*own));
        const auto r = reader.OnEvent(e);
        FUZZ_CHECK(r.keys.size() == (own ? 1u : 0u));
        if (own) FUZZ_CHECK(r.keys[0] == *own);
        FUZZ_CHECK(r.wentDown == (e.key.repeat == 0));
        lastDownGaveText = own.has_value();
        lastDownTimestamp = timestamp;
        continue;
      }
      case 3: {
        e.type = SDL_KEYUP;
        e.key.timestamp = timestamp;
        e.key.keysym.scancode = static_cast<SDL_Scancode>(in.Word() % SDL_NUM_SCANCODES);
        e.key.keysym.sym = Keycode(in);
        e.key.keysym.mod = in.Word();
        const auto r = reader.OnEvent(e);
        FUZZ_CHECK(r.keys.empty() && !r.wentDown);
        break;
      }
      case 4: case 5: {
        e.type = SDL_TEXTINPUT;
        e.text.timestamp = timestamp;
        const std::size_t n = in.Byte() % sizeof e.text.text;  // room for the NUL
        for (std::size_t i = 0; i < n; ++i) e.text.text[i] = static_cast<char>(in.Byte());
        const std::size_t length = std::strlen(e.text.text);
        const auto r = reader.OnEvent(e);
        FUZZ_CHECK(r.keys.size() <= length);
        for (const std::string& k : r.keys) {
          FUZZ_CHECK(k.size() == 1 && k[0] >= 32 && k[0] <= 126);
        }
        if (lastDownGaveText && lastDownTimestamp == timestamp) FUZZ_CHECK(r.keys.empty());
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
