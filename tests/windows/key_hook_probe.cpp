// Stands for Windows and every program behind vurn in the chain of keyboard hooks: a
// low-level keyboard hook put in before vurn's, which prints each key that gets as far
// as it, "down VK" or "up VK" (the virtual-key code), one line each, as it comes.
// Hooks put in later are called first, so a key vurn's hook swallows never shows here.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace {

LRESULT CALLBACK Seen(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    std::printf("%s %lu\n", down ? "down" : "up", static_cast<unsigned long>(key->vkCode));
    std::fflush(stdout);
  }
  return CallNextHookEx(nullptr, code, message, data);
}

}  // namespace

int main() {
  _setmode(_fileno(stdout), _O_BINARY);  // lines end in LF alone, for grep -x
  HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, &Seen, GetModuleHandleW(nullptr), 0);
  if (hook == nullptr) {
    std::fprintf(stderr, "key_hook_probe: no hook (error %lu)\n", GetLastError());
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  UnhookWindowsHookEx(hook);
  return 0;
}
