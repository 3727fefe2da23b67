// The watching parent's own hold on the keyboard (parent_watcher.h). The show's lock
// keeps Windows' own keys with a low-level keyboard hook in the show's process; when that
// process crashes, hangs in a fault or is ended, its hook goes with it, and until the
// next show has its lock nothing would keep those keys from Windows. So the parent holds
// a hook of its own, put in before the first show starts: Windows calls the hooks put in
// later first, so the show's hook, whenever it is there, sees every key before the
// parent's, and the parent's sees only what the show's passed on, or every key once the
// show's is gone or does not answer.
//
// While the show says it is locked, the parent's hook keeps the keys Windows would act
// on; from a locked show's end until the new show says it has its lock, every key (there
// is no show to take them, and they would reach whatever window is under it). Unlocked,
// it lets every key pass.
#include <windows.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>

#include "platform/sdl/parent_watcher.h"
#include "platform/sdl/windows/windows_lock.h"

namespace vurn::sdl::windows {
namespace {

enum class Hold { kNone, kWindowsKeys, kEveryKey };

// Windows calls a low-level hook with no room for a pointer of one's own: the one hold
// of the process, for the hook to reach.
std::atomic<Hold> hold{Hold::kNone};
// Keys whose press the hook kept: their release is kept too, whatever the hold is by
// then, and a release of a key whose press went on goes on. Only the hook's thread
// touches it.
std::array<bool, 256> kept{};

LRESULT CALLBACK KeepKeys(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const unsigned vk = key->vkCode & 0xFF;
    bool keep = kept[vk];
    if (down) {
      // Windows flags Alt in the key itself; wine only in the keyboard's state.
      const bool alt =
          (key->flags & LLKHF_ALTDOWN) != 0 || (GetAsyncKeyState(VK_MENU) & 0x8000) != 0;
      const bool ctrl = (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
      const Hold now = hold.load();
      keep = now == Hold::kEveryKey || (now == Hold::kWindowsKeys && WindowsTakesKey(vk, alt, ctrl));
    }
    kept[vk] = down && keep;
    if (keep) return 1;
  }
  return CallNextHookEx(nullptr, code, message, data);
}

class WindowsKeyHold : public ParentWatcher {
 public:
  bool Start() {
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (ready == nullptr) return false;
    bool hooked = false;
    thread_ = std::thread([this, ready, &hooked] {
      threadId_ = GetCurrentThreadId();
      // The thread's message queue, for the quit message, before anyone may send it.
      MSG msg;
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
      HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, KeepKeys, GetModuleHandleW(nullptr), 0);
      hooked = hook != nullptr;
      SetEvent(ready);
      if (hook == nullptr) return;
      // Windows calls the hook on this thread, while it waits for messages here.
      while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      UnhookWindowsHookEx(hook);
    });
    WaitForSingleObject(ready, INFINITE);
    CloseHandle(ready);
    return hooked;
  }

  ~WindowsKeyHold() override {
    hold.store(Hold::kNone);
    if (!thread_.joinable()) return;
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
  }

  // A first show started locked holds Windows' keys as soon as it runs; a restarted one
  // finds every key held since its predecessor's end, until it says it has its lock.
  void ChildStarted(bool locked, bool again) override {
    if (locked && !again) hold.store(Hold::kWindowsKeys);
  }
  void Locked() override { hold.store(Hold::kWindowsKeys); }
  void Unlocked() override { hold.store(Hold::kNone); }
  void Restarting() override { hold.store(Hold::kEveryKey); }
  void Exiting() override { hold.store(Hold::kNone); }

 private:
  std::thread thread_;
  DWORD threadId_ = 0;
};

}  // namespace

// Made in the parent only, before its first show.
std::unique_ptr<ParentWatcher> OpenParentWatcher() {
  auto keys = std::make_unique<WindowsKeyHold>();
  if (!keys->Start()) return nullptr;
  return keys;
}

}  // namespace vurn::sdl::windows
