#include "platform/web/page_interface.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string_view>

#include "platform/model/font.h"
#include "platform/model/key_text.h"
#include "platform/model/palette.h"
#include "platform/web/web_host.h"
#include "platform/web/web_keys.h"

namespace vurn::web {
namespace {

struct Session {
  std::unique_ptr<Host> script;
  std::unique_ptr<WebHost> host;
  std::unique_ptr<Machine> machine;
  bool running = false;
};
Session session;

char keyBuffer[256];
std::vector<int> frameAreas;
struct {
  int width = 0, height = 0;
} output;  // the canvas's size, for every show's frame
std::vector<std::uint8_t> checkBuffer;

}  // namespace

Machine& BeginShow(bool tracing, std::unique_ptr<Host> script, double clockSeconds) {
  session.machine.reset();
  session.host.reset();
  session.script = std::move(script);
  session.host = std::make_unique<WebHost>(tracing, session.script.get());
  session.host->Frame().SetOutput(output.width, output.height);
  session.machine = std::make_unique<Machine>(*session.host, clockSeconds);
  return *session.machine;
}

}  // namespace vurn::web

using vurn::web::session;

extern "C" {

// Runs the show and returns its exit status. `options`: the simulator's command line,
// one word a line (--clock S, --kid-secure, -- TAIL; in the test interface also --key
// and --polls, which script keys and stops as in the simulator). `tracing` keeps the
// trace lines for the page. The show sleeps inside this call (Asyncify), so the page
// calls it as an async function; the others are plain calls made while it sleeps.
EMSCRIPTEN_KEEPALIVE int vurn_run(const char* options, int tracing) {
  if (session.running) {
    std::fprintf(stderr, "vurn: the show is already running\n");
    return 2;
  }
  std::vector<std::string> words;
  std::istringstream lines(options);
  for (std::string word; std::getline(lines, word);) words.push_back(word);
  session.running = true;
  const int status = vurn::web::RunPageShow(words, tracing != 0);
  session.running = false;
  return status;
}

// A keydown. The page writes KeyboardEvent.code and .key into vurn_key_buffer(), each
// UTF-8 and ended by a NUL, then calls vurn_key_down with the modifier bits of
// web_keys.h and whether it is a repeat. Returns 1 when the key went down (not a
// repeat), 0 otherwise. (The page calls it while the show sleeps, so not through
// ccall, which would take this call for the show waking up.)
EMSCRIPTEN_KEEPALIVE char* vurn_key_buffer() { return vurn::web::keyBuffer; }

EMSCRIPTEN_KEEPALIVE int vurn_key_down(int modifiers, int repeat) {
  using vurn::web::keyBuffer;
  if (!session.running || !session.machine) return 0;
  keyBuffer[sizeof keyBuffer - 1] = '\0';
  const std::string_view code(keyBuffer);
  const std::string_view key(keyBuffer + std::min(code.size() + 1, sizeof keyBuffer - 1));
  const auto text = vurn::web::KeyDownText(code, key, static_cast<unsigned>(modifiers));
  return session.host->KeyDown(*session.machine, text, repeat != 0) ? 1 : 0;
}

// A press of a finger, a pen or a mouse button: one key of its own, through the key
// buffer like any key (a hand on the glass queues no more than a keyboard). Returns 1:
// it went down, and ends a timed wait as a key does.
EMSCRIPTEN_KEEPALIVE int vurn_pointer_down() {
  if (!session.running || !session.machine) return 0;
  return session.host->KeyDown(*session.machine, vurn::PointerPressKey(), false) ? 1 : 0;
}

// The canvas's size in pixels: the program scales the screen into it (a 4:3 box, black
// bars, sharp bilinear, as the desktop window does). The next frame taken is whole.
EMSCRIPTEN_KEEPALIVE void vurn_set_output(int width, int height) {
  vurn::web::output = {width, height};
  if (session.host) session.host->Frame().SetOutput(width, height);
}

// Takes the picture's changes. Returns how many parts of the canvas changed (0: none),
// and then vurn_frame_areas() gives them, four ints each (x, y, width, height), to be
// put on the canvas each on its own, and vurn_frame_pixels() the whole canvas's RGBA
// pixels, row by row.
EMSCRIPTEN_KEEPALIVE int vurn_take_frame() {
  using vurn::web::frameAreas;
  if (!session.machine) return 0;
  frameAreas.clear();
  for (const vurn::PixelRect& r : session.host->TakeFrame(*session.machine))
    frameAreas.insert(frameAreas.end(), {r.x, r.y, r.w, r.h});
  return static_cast<int>(frameAreas.size() / 4);
}
EMSCRIPTEN_KEEPALIVE const int* vurn_frame_areas() { return vurn::web::frameAreas.data(); }
EMSCRIPTEN_KEEPALIVE const std::uint8_t* vurn_frame_pixels() {
  return session.host->Frame().Rgba();
}

// The test interface: the page puts the canvas's RGBA pixels into vurn_check_buffer()
// (`bytes` long), and vurn_picture_mismatches() says how many of them differ from the
// whole picture scaled anew from the screen as last taken (-1: not the output's size).
EMSCRIPTEN_KEEPALIVE std::uint8_t* vurn_check_buffer(int bytes) {
  vurn::web::checkBuffer.assign(static_cast<std::size_t>(std::max(bytes, 0)), 0);
  return vurn::web::checkBuffer.data();
}
EMSCRIPTEN_KEEPALIVE int vurn_picture_mismatches() {
  using vurn::web::checkBuffer;
  if (!session.host) return -1;
  const std::vector<std::uint32_t> whole = session.host->Frame().Whole();
  if (checkBuffer.size() != whole.size() * 4) return -1;
  int wrong = 0;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (std::memcmp(&whole[i], &checkBuffer[i * 4], 3) != 0) ++wrong;
  }
  return wrong;
}

// The palette, 256 colours of three bytes (R, G, B): what the canvas should show for
// each colour index (the test interface checks the picture with it).
EMSCRIPTEN_KEEPALIVE const vurn::Rgb* vurn_palette() { return vurn::DefaultPalette().data(); }

// The text font's 8x16 glyph of a character, for the page's own screens.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* vurn_glyph(int c) {
  return vurn::font::Glyph8x16(static_cast<unsigned char>(c)).data();
}

// The test interface: keyboard polls so far, and the screen's colour indices.
EMSCRIPTEN_KEEPALIVE double vurn_polls() {
  return session.machine ? static_cast<double>(session.machine->polls) : 0;
}
EMSCRIPTEN_KEEPALIVE const std::uint8_t* vurn_screen() {
  return session.machine ? session.machine->screen.Pixels().data() : nullptr;
}
EMSCRIPTEN_KEEPALIVE double vurn_show_seconds() {
  return session.machine
             ? static_cast<double>(session.machine->clock.Now()) / vurn::cost::kNanosPerSecond
             : 0;
}
EMSCRIPTEN_KEEPALIVE int vurn_width() {
  return session.machine ? session.machine->screen.Width() : 0;
}
EMSCRIPTEN_KEEPALIVE int vurn_height() {
  return session.machine ? session.machine->screen.Height() : 0;
}

}  // extern "C"
