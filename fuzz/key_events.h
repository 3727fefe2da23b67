// The key-mapping fuzz target's first job: the fuzzer's bytes as a sequence of the
// events SDL hands the keyboard reader. Each event starts with a byte: bit 7 moves the
// clock on by 1 + bits 0-2 (most events keep the timestamp, so TEXTINPUTs meet the
// KEYDOWNs they belong to), bits 4-6 choose the event, bit 3 marks a KEYDOWN as a repeat.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vurn::fuzz {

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

enum class EventKind { KeyDown, KeyUp, Text, EndOfBatch, Other };

struct GeneratedEvent {
  EventKind kind = EventKind::Other;
  SDL_Event event{};  // what the reader is given; for EndOfBatch only the time
};

class EventSource {
 public:
  explicit EventSource(Bytes& in) : in_(in) {}
  bool Done() const { return in_.Empty(); }

  GeneratedEvent Next() {
    const std::uint8_t what = in_.Byte();
    if (what & 0x80) timestamp_ += 1 + (what & 0x07);
    GeneratedEvent g;
    SDL_Event& e = g.event;
    std::memset(&e, 0, sizeof e);
    switch ((what >> 4) & 0x07) {
      case 0:
      case 1:
      case 2:
        g.kind = EventKind::KeyDown;
        e.type = SDL_KEYDOWN;
        e.key.timestamp = timestamp_;
        e.key.repeat = (what & 0x08) ? 1 : 0;
        Keysym(e.key.keysym);
        break;
      case 3:
        g.kind = EventKind::KeyUp;
        e.type = SDL_KEYUP;
        e.key.timestamp = timestamp_;
        Keysym(e.key.keysym);
        break;
      case 4:
      case 5: {
        g.kind = EventKind::Text;
        e.type = SDL_TEXTINPUT;
        e.text.timestamp = timestamp_;
        const std::size_t n = in_.Byte() % sizeof e.text.text;  // room for the NUL
        for (std::size_t i = 0; i < n; ++i) e.text.text[i] = static_cast<char>(in_.Byte());
        break;
      }
      case 6:
        // Every event SDL had waiting has been read, at the clock's time.
        g.kind = EventKind::EndOfBatch;
        e.common.timestamp = timestamp_;
        break;
      default:
        // Anything else the window sees.
        e.type = (what & 1) ? SDL_MOUSEMOTION : SDL_WINDOWEVENT;
        break;
    }
    return g;
  }

 private:
  void Keysym(SDL_Keysym& k) {
    k.scancode = static_cast<SDL_Scancode>(in_.Word() % SDL_NUM_SCANCODES);
    k.sym = Keycode();
    k.mod = in_.Word();
  }
  // A keycode as SDL gives it: mostly a real one (a character or a scancode's key), now
  // and then any value at all.
  SDL_Keycode Keycode() {
    const std::uint8_t kind = in_.Byte();
    if (kind < 128) return static_cast<SDL_Keycode>(in_.Byte());
    if (kind < 240) return SDL_SCANCODE_TO_KEYCODE(in_.Word() % SDL_NUM_SCANCODES);
    return static_cast<SDL_Keycode>(in_.Long());
  }

  Bytes& in_;
  Uint32 timestamp_ = 1;
};

}  // namespace vurn::fuzz
