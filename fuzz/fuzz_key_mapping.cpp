// SDL's keyboard events as key texts, on any sequence of events (key_events.h): the
// reader gives what the model of one press, one key allows (key_press_model.h), and
// every key text has a shape the key queue and the step routine know (a printable
// character, a control code, or NUL and a scan code).
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "key_events.h"
#include "key_press_model.h"
#include "platform/sdl/key_mapping.h"

namespace {

bool IsKeyText(const std::string& t) {
  if (t.size() == 2) return t[0] == '\0' && t[1] != '\0';
  if (t.size() != 1) return false;
  const auto c = static_cast<unsigned char>(t[0]);
  return (c >= 32 && c <= 126) || (c >= 1 && c <= 31);  // 1..31: Ctrl, Enter, Tab, Esc...
}

// What a key gives from what it typed: a printable character, or NUL and a scan code.
bool IsTypedKey(const std::string& t) {
  if (t.size() == 2) return t[0] == '\0' && t[1] != '\0';
  return t.size() == 1 && t[0] >= 32 && t[0] <= 126;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vurn::fuzz::Bytes bytes(data, size);
  vurn::fuzz::EventSource events(bytes);
  vurn::fuzz::KeyPressModel model;
  vurn::sdl::KeyboardReader reader;
  while (!events.Done()) {
    const vurn::fuzz::GeneratedEvent g = events.Next();
    const vurn::fuzz::Expected x = model.Expect(g);
    const auto r = g.kind == vurn::fuzz::EventKind::EndOfBatch ? reader.EndOfBatch(g.event.common.timestamp)
                                                               : reader.OnEvent(g.event);
    FUZZ_CHECK(!x.own || IsKeyText(*x.own));
    FUZZ_CHECK(r.keys.size() >= x.fewest && r.keys.size() <= x.most);
    if (x.wentDown) FUZZ_CHECK(r.wentDown == *x.wentDown);
    // Before its own text, at most the key before's character.
    const std::size_t handed = r.keys.size() - (x.own ? 1 : 0);
    if (handed > 0) FUZZ_CHECK(IsKeyText(r.keys[0]));
    if (x.own) FUZZ_CHECK(r.keys.back() == *x.own);
    if (x.characters) {
      for (const std::string& k : r.keys) FUZZ_CHECK(IsTypedKey(k));
    }
    model.Saw(g, x, r.keys.size());
  }
  return 0;
}
