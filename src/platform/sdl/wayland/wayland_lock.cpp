#include "platform/sdl/wayland/wayland_lock.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <list>
#include <utility>
#include <vector>

#include "keyboard-shortcuts-inhibit-unstable-v1-client-protocol.h"
#include "platform/model/host_messages.h"
#include "platform/sdl/desktop_lock.h"
#include "platform/sdl/wayland/gnome_question.h"
#include "platform/sdl/wayland/gnome_shortcuts.h"
#include "platform/sdl/wayland/wayland_window_system.h"

namespace vurn::sdl {
namespace {

class WaylandLock : public DesktopLock {
 public:
  WaylandLock(ShowWindows& windows, WaylandQueue& queue);
  ~WaylandLock() override;
  WaylandLock(const WaylandLock&) = delete;
  WaylandLock& operator=(const WaylandLock&) = delete;

  void Take() override;
  void Release() override;
  void WindowsChanged() override;
  void FocusLost() override;
  void FocusGained() override;
  void KeyReached() override;
  void Service() override;

 private:
  // The compositor holds its shortcuts back only while the surface a request names has
  // the focus (sway checks the focused surface's request at each key): with one request
  // per seat, a binding pressed while another of the show's windows had the focus ran.
  // So each seat asks for every window, and each request is followed on its own, since
  // the compositor takes back only the one of the surface that has the focus.
  struct Request {
    wl_surface* surface = nullptr;
    zwp_keyboard_shortcuts_inhibitor_v1* inhibitor = nullptr;
    bool dropped = false;  // the compositor said it honours the request no more
    bool granted = false;  // the compositor said it honours the request
    Uint64 askedAt = 0;    // SDL_GetTicks64 of the last request
  };
  struct Seat {
    wl_seat* seat = nullptr;
    std::list<Request> requests;  // the inhibitors' listeners hold pointers to these
  };

  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
  static void Active(void* data, zwp_keyboard_shortcuts_inhibitor_v1*);
  static void Inactive(void* data, zwp_keyboard_shortcuts_inhibitor_v1*);
  static constexpr wl_registry_listener kRegistryListener = {Global, GlobalRemove};
  static constexpr zwp_keyboard_shortcuts_inhibitor_v1_listener kInhibitorListener = {Active,
                                                                                      Inactive};

  // Every window's surface as the windows stand now.
  void FindSurfaces();
  // Makes `seat`'s requests match the surfaces: a request for each new one, none for a
  // window that is gone. A surface that keeps its window keeps its request, so there is
  // no moment without one.
  void Cover(Seat& seat);
  void Ask(const Seat& seat, Request& r);
  static void Withdraw(Request& r);
  void Confine(SDL_Window* window);
  bool AllGranted() const;
  // The oldest of the requests not granted, as SDL_GetTicks64; 0 when all are.
  Uint64 WaitingSince() const;
  // GNOME's question was answered Deny while the lock is held: by the child.
  void Denied();
  // Under GNOME Shell (its look-out says so), what it saw since the last look.
  void HearGnome();

  ShowWindows& windows_;
  wl_display* display_;
  SDL_Window* confined_ = nullptr;  // the window the pointer stays in
  std::vector<wl_surface*> surfaces_;
  // Our objects live on a queue of their own, so that SDL's event handling never
  // calls into this code and ours never dispatches SDL's events.
  WaylandQueue& queue_;
  zwp_keyboard_shortcuts_inhibit_manager_v1* manager_ = nullptr;
  std::list<Seat> seats_;
  bool held_ = false;
  bool focusLost_ = false;  // a window of ours lost the focus; has another one got it?
  bool toldDropped_ = false;
  // GNOME asks before it grants, in a dialog of its own that holds the keyboard while
  // it is up; a Deny gives the focus back with nothing granted, and GNOME keeps it.
  // The focus went while a request waited for its answer:
  bool asking_ = false;
  bool focusBack_ = false;  // ... and came back since Service() last looked
  bool keyReached_ = false;  // a key reached the show since Service() last looked
  bool toldDenied_ = false;
  bool toldOverview_ = false;
  // Follows GNOME Shell on the session bus, on a thread of its own: the show never
  // waits on the bus.
  std::unique_ptr<GnomeLookout> gnome_;
  bool underGnome_ = false;   // the look-out found GNOME Shell
  bool overviewSeen_ = false;  // the overview opened (and was closed) since the focus went
  // Denied(): the window asks anew once the store keeps no Deny (else GNOME answers the
  // new one with it, without a question); since when it waits for the store.
  Uint64 askAnewAfterCheck_ = 0;
  Uint64 storeReadAt_ = 0;  // SDL_GetTicks64 of the last look at a Deny kept
  std::int64_t firstAskedAt_ = 0;  // GnomeLookout::NowMs() of the first request
  static constexpr Uint64 kGrantedWithinMs = 3000;
  static constexpr Uint64 kAskAgainAfterMs = 1000;
  // A store that does not answer within this is not waited for.
  static constexpr Uint64 kStoreAnswersWithinMs = 2500;
};

// The window's own surface, or null when it is no Wayland window.
wl_surface* SurfaceOf(SDL_Window* window) { return WaylandSurfaceOf(window); }

WaylandLock::WaylandLock(ShowWindows& windows, WaylandQueue& queue)
    : windows_(windows),
      display_(queue.Display()),
      queue_(queue),
      // Looking early: a Deny kept from before is gone by the time a Space locks.
      gnome_(std::make_unique<GnomeLookout>()) {
  queue_.ListGlobals(&kRegistryListener, this);
}

WaylandLock::~WaylandLock() {
  queue_.StopListing(this);
  for (Seat& s : seats_) {
    for (Request& r : s.requests) Withdraw(r);
    wl_seat_destroy(s.seat);
  }
  if (manager_ != nullptr) zwp_keyboard_shortcuts_inhibit_manager_v1_destroy(manager_);
}

void WaylandLock::Global(void* data, wl_registry* registry, std::uint32_t name,
                         const char* interface, std::uint32_t) {
  auto* self = static_cast<WaylandLock*>(data);
  if (std::strcmp(interface, zwp_keyboard_shortcuts_inhibit_manager_v1_interface.name) == 0) {
    self->manager_ = static_cast<zwp_keyboard_shortcuts_inhibit_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_keyboard_shortcuts_inhibit_manager_v1_interface, 1));
  } else if (std::strcmp(interface, wl_seat_interface.name) == 0) {
    Seat& s = self->seats_.emplace_back();
    s.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    // A seat that comes while the lock is held (a second keyboard's own seat) is held too.
    if (self->held_ && self->manager_ != nullptr) self->Cover(s);
  }
}

void WaylandLock::Active(void* data, zwp_keyboard_shortcuts_inhibitor_v1*) {
  static_cast<Request*>(data)->dropped = false;
  static_cast<Request*>(data)->granted = true;
}

void WaylandLock::Inactive(void* data, zwp_keyboard_shortcuts_inhibitor_v1*) {
  static_cast<Request*>(data)->dropped = true;
}

void WaylandLock::FindSurfaces() {
  surfaces_.clear();
  for (SDL_Window* w : windows_.Handles()) {
    if (wl_surface* surface = SurfaceOf(w)) surfaces_.push_back(surface);
  }
}

void WaylandLock::Cover(Seat& seat) {
  seat.requests.remove_if([&](Request& r) {
    if (std::find(surfaces_.begin(), surfaces_.end(), r.surface) != surfaces_.end()) return false;
    Withdraw(r);
    return true;
  });
  for (wl_surface* surface : surfaces_) {
    const bool asked = std::any_of(seat.requests.begin(), seat.requests.end(),
                                   [&](const Request& r) { return r.surface == surface; });
    if (asked) continue;
    Request& r = seat.requests.emplace_back();
    r.surface = surface;
    Ask(seat, r);
  }
}

void WaylandLock::Ask(const Seat& seat, Request& r) {
  r.inhibitor =
      zwp_keyboard_shortcuts_inhibit_manager_v1_inhibit_shortcuts(manager_, r.surface, seat.seat);
  zwp_keyboard_shortcuts_inhibitor_v1_add_listener(r.inhibitor, &kInhibitorListener, &r);
  r.dropped = false;
  r.granted = false;
  r.askedAt = SDL_GetTicks64();
  if (firstAskedAt_ == 0) firstAskedAt_ = GnomeLookout::NowMs();
}

void WaylandLock::Withdraw(Request& r) {
  if (r.inhibitor == nullptr) return;
  zwp_keyboard_shortcuts_inhibitor_v1_destroy(r.inhibitor);
  r.inhibitor = nullptr;
}

void WaylandLock::Confine(SDL_Window* window) {
  if (window == confined_) return;
  if (confined_ != nullptr) SDL_SetWindowMouseGrab(confined_, SDL_FALSE);
  confined_ = window;
  if (confined_ != nullptr) SDL_SetWindowMouseGrab(confined_, SDL_TRUE);
}

bool WaylandLock::AllGranted() const {
  for (const Seat& s : seats_) {
    for (const Request& r : s.requests)
      if (r.inhibitor == nullptr || !r.granted || r.dropped) return false;
  }
  return true;
}

Uint64 WaylandLock::WaitingSince() const {
  Uint64 since = 0;
  for (const Seat& s : seats_) {
    for (const Request& r : s.requests) {
      if (r.inhibitor != nullptr && r.granted && !r.dropped) continue;
      if (since == 0 || r.askedAt < since) since = r.askedAt;
    }
  }
  return since;
}

void WaylandLock::HearGnome() {
  const GnomeLookout::News news = gnome_->Take();
  underGnome_ = news.shell;
  if (news.keptDenyTaken) {
    TellHostMessage(
        "GNOME kept a Deny for Vurn's shortcuts; took it away, GNOME asks again (to answer "
        "once for all, run: vurn --allow-shortcuts)");
    // A request made before it went may have been answered with it: only a new window
    // is asked again.
    if (held_ && firstAskedAt_ != 0 && firstAskedAt_ <= news.keptDenyTakenAt &&
        WaitingSince() != 0)
      windows_.AskAnew();
  }
  if (news.overviewClosed) {
    // What took the focus was the overview, not the question.
    overviewSeen_ = true;
    asking_ = false;
    if (!toldOverview_)
      TellHostMessage("GNOME's overview opened in Kid-Secure mode; closed it");
    toldOverview_ = true;
  }
  if (news.denied && held_ && WaitingSince() != 0) Denied();
  if (askAnewAfterCheck_ != 0 &&
      (news.checked || SDL_GetTicks64() - askAnewAfterCheck_ >= kStoreAnswersWithinMs)) {
    askAnewAfterCheck_ = 0;
    // GNOME gives a window that asks again its last answer; only a new one is asked.
    if (held_) windows_.AskAnew();
  }
}

void WaylandLock::Denied() {
  if (!toldDenied_) {
    TellHostMessage(
        "GNOME's question about shortcuts was answered Deny in Kid-Secure mode; asking again "
        "(a parent answers it once for all with: vurn --allow-shortcuts)");
    toldDenied_ = true;
  }
  asking_ = false;
  storeReadAt_ = SDL_GetTicks64();
  // GNOME may have kept that answer, and would give it to every new window without
  // asking. It was the child's, so it goes (an Allow kept stays: the parent's) before
  // the window asks anew.
  if (underGnome_) {
    if (askAnewAfterCheck_ == 0) askAnewAfterCheck_ = std::max<Uint64>(1, SDL_GetTicks64());
    gnome_->CheckDeny();
    return;
  }
  windows_.AskAnew();
}

void WaylandLock::Take() {
  held_ = true;
  focusLost_ = false;
  asking_ = false;
  focusBack_ = false;
  gnome_->SetHeld(true);
  FindSurfaces();
  Confine(windows_.Handle());
  if (manager_ == nullptr || surfaces_.empty()) {
    SayKeysNotHeld("this compositor has no way to hand them over");
    return;
  }
  for (Seat& s : seats_) Cover(s);
  wl_display_flush(display_);
}

void WaylandLock::Release() {
  held_ = false;
  askAnewAfterCheck_ = 0;
  gnome_->SetHeld(false);
  surfaces_.clear();
  for (Seat& s : seats_) {
    for (Request& r : s.requests) Withdraw(r);
    s.requests.clear();
  }
  Confine(nullptr);
  wl_display_flush(display_);
}

void WaylandLock::WindowsChanged() {
  FindSurfaces();
  // The pointer leaves a window that is going for one that stays.
  const std::vector<SDL_Window*> all = windows_.Handles();
  if (std::find(all.begin(), all.end(), confined_) == all.end()) Confine(windows_.Handle());
  if (manager_ == nullptr) return;
  for (Seat& s : seats_) Cover(s);
  wl_display_flush(display_);
}

void WaylandLock::FocusLost() {
  // The requests stay: the compositor applies them again when the focus comes back.
  // The focus may only have gone to another of the show's windows (the compositor
  // sends the leave before the enter): that is looked at once both have been read.
  focusLost_ = true;
}

void WaylandLock::FocusGained() {
  // SDL confines the pointer again by itself on focus gain; nothing was dropped.
  focusBack_ = true;
}

void WaylandLock::KeyReached() { keyReached_ = true; }

void WaylandLock::Service() {
  // SDL reads the display's socket; what it read for our queue waits here.
  queue_.DispatchPending();
  if (!held_) return;
  HearGnome();
  if (focusLost_) {
    focusLost_ = false;
    // Something that is not the show took the focus: ask for it back. With a request
    // unanswered, that is the compositor's question, unless it was GNOME's overview (a
    // key that reached GNOME before its grant): the look-out closes that the moment the
    // shell says it opens, and once more now.
    if (SDL_GetKeyboardFocus() == nullptr) {
      overviewSeen_ = false;
      if (underGnome_) gnome_->CloseOverview();
      if (!AllGranted()) asking_ = true;
      SDL_RaiseWindow(windows_.Handle());
    }
  }
  const Uint64 waitingSince = WaitingSince();
  const Uint64 now = SDL_GetTicks64();
  // The focus may have come and gone again in the one batch just read (a first focus,
  // then GNOME's question): it is back only if it is ours now.
  const bool focusCame = std::exchange(focusBack_, false);
  const bool focusOurs = SDL_GetKeyboardFocus() != nullptr;
  const bool keyReached = std::exchange(keyReached_, false);
  if (waitingSince != 0 && askAnewAfterCheck_ == 0) {
    QuestionRound round;
    round.underGnome = underGnome_;
    round.waitedMs = now - waitingSince;
    round.focusCame = focusCame;
    round.focusOurs = focusOurs;
    round.focusWentToQuestion = asking_ && !overviewSeen_;
    round.keyReached = keyReached;
    round.sinceStoreReadMs = now - storeReadAt_;
    switch (JudgeQuestion(round)) {
      case QuestionAnswer::Denied: Denied(); break;
      case QuestionAnswer::ReadTheStore:
        // A Deny kept comes back as news, and the look-out takes it away at once.
        storeReadAt_ = now;
        gnome_->CheckDeny();
        break;
      case QuestionAnswer::NotKnown: break;
    }
  }
  if (focusCame && focusOurs) asking_ = false;
  bool asked = false;
  bool waiting = false;
  for (Seat& s : seats_) {
    for (Request& r : s.requests) {
      // A request the compositor stopped honouring is not honoured again by itself:
      // only a new request can be. At most one a second, should it refuse each new one.
      // One it had granted (GNOME's Super+Esc takes them back) is asked for at once: a
      // key pressed before the new grant reaches the desktop.
      const Uint64 wait = r.granted ? 0 : kAskAgainAfterMs;
      if (r.inhibitor != nullptr && r.dropped && SDL_GetTicks64() - r.askedAt >= wait) {
        if (!toldDropped_) {
          TellHostMessage("the desktop took its shortcuts back from the lock; asking for them again");
          toldDropped_ = true;
        }
        Withdraw(r);
        Ask(s, r);
        asked = true;
      }
      // GNOME asks the user first; a compositor may also be set never to grant it.
      if (r.inhibitor != nullptr && !r.granted && SDL_GetTicks64() - r.askedAt >= kGrantedWithinMs)
        waiting = true;
    }
  }
  if (asked) wl_display_flush(display_);
  if (waiting) SayKeysNotHeld("not yet, 3 s after the lock asked");
}

}  // namespace

std::unique_ptr<DesktopLock> OpenWaylandLock(ShowWindows& windows, WaylandQueue& queue) {
  return std::make_unique<WaylandLock>(windows, queue);
}

}  // namespace vurn::sdl
