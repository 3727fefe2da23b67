#include "platform/sdl/wayland/gnome_shortcuts.h"

#include <dbus/dbus.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/sdl/app_id.h"

namespace vurn::sdl {
namespace {

constexpr char kStore[] = "org.freedesktop.impl.portal.PermissionStore";
constexpr char kStorePath[] = "/org/freedesktop/impl/portal/PermissionStore";
constexpr char kTable[] = "gnome";
constexpr char kEntry[] = "shortcuts-inhibitor";
constexpr char kGranted[] = "GRANTED";
constexpr char kDenied[] = "DENIED";
// The store starts on demand; a bus that is slower than this is as good as none here.
constexpr int kTimeoutMs = 2000;
constexpr char kBus[] = "org.freedesktop.DBus";
constexpr char kBusPath[] = "/org/freedesktop/DBus";
constexpr char kShell[] = "org.gnome.Shell";
constexpr char kShellPath[] = "/org/gnome/Shell";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kOverview[] = "OverviewActive";

// The bus address, without ever starting a bus: libdbus's own default would run
// dbus-launch when there is none.
std::string SessionBusAddress() {
  if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a != nullptr && *a != '\0') return a;
  // A relative path is ignored, and the empty result below makes the constructor report that there
  // is no bus.
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r != nullptr && *r == '/')
    return std::string("unix:path=") + r + "/bus";
  return {};
}

// Owns one reference to a libdbus message and drops it at the end of the scope, on early returns
// too. The pointer is null when a blocking call got no reply, so replies are tested before use.
struct Message {
  DBusMessage* m;
  explicit Message(DBusMessage* message) : m(message) {}
  ~Message() {
    if (m != nullptr) dbus_message_unref(m);
  }
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;
};

// libdbus wants an error initialised before a call may fill it, and freed afterwards; freeing one
// that was never set does nothing.
struct BusError {
  DBusError e;
  BusError() { dbus_error_init(&e); }
  ~BusError() { dbus_error_free(&e); }
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;
};

// Vurn's answer in the store's a{sas} of answers by app at `apps`; ours is the first
// of its list.
ShortcutsAnswer AnswerIn(DBusMessageIter* apps) {
  DBusMessageIter entries;
  dbus_message_iter_recurse(apps, &entries);
  for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY;
       dbus_message_iter_next(&entries)) {
    DBusMessageIter pair;
    dbus_message_iter_recurse(&entries, &pair);
    if (dbus_message_iter_get_arg_type(&pair) != DBUS_TYPE_STRING) continue;
    const char* app = nullptr;
    dbus_message_iter_get_basic(&pair, &app);
    if (std::strcmp(app, kDesktopFileId) != 0) continue;
    dbus_message_iter_next(&pair);
    if (dbus_message_iter_get_arg_type(&pair) != DBUS_TYPE_ARRAY) continue;
    DBusMessageIter answers;
    dbus_message_iter_recurse(&pair, &answers);
    if (dbus_message_iter_get_arg_type(&answers) != DBUS_TYPE_STRING) return ShortcutsAnswer::None;
    const char* answer = nullptr;
    dbus_message_iter_get_basic(&answers, &answer);
    // GNOME Shell reads anything but GRANTED as a Deny.
    return std::strcmp(answer, kGranted) == 0 ? ShortcutsAnswer::Granted : ShortcutsAnswer::Denied;
  }
  return ShortcutsAnswer::None;
}

// The bus's own calls, bounded: libdbus's dbus_bus_register and
// dbus_bus_name_has_owner wait up to 25 s.
bool Register(DBusConnection* c, std::string& error) {
  const Message hello(dbus_message_new_method_call(kBus, kBusPath, kBus, "Hello"));
  BusError err;
  const Message reply(dbus_connection_send_with_reply_and_block(c, hello.m, kTimeoutMs, &err.e));
  const char* name = nullptr;
  if (reply.m == nullptr ||
      dbus_message_get_args(reply.m, &err.e, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID) == FALSE) {
    error = std::string("the session bus does not take vurn: ") +
            (err.e.message != nullptr ? err.e.message : "no answer");
    return false;
  }
  dbus_bus_set_unique_name(c, name);
  return true;
}

bool HasOwner(DBusConnection* c, const char* name) {
  const Message call(dbus_message_new_method_call(kBus, kBusPath, kBus, "NameHasOwner"));
  dbus_message_append_args(call.m, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
  BusError err;
  const Message reply(dbus_connection_send_with_reply_and_block(c, call.m, kTimeoutMs, &err.e));
  dbus_bool_t has = FALSE;
  if (reply.m == nullptr ||
      dbus_message_get_args(reply.m, &err.e, DBUS_TYPE_BOOLEAN, &has, DBUS_TYPE_INVALID) == FALSE)
    return false;
  return has == TRUE;
}

}  // namespace

GnomeShortcuts::GnomeShortcuts() {
  const std::string address = SessionBusAddress();
  if (address.empty()) {
    error_ = "no session bus (neither DBUS_SESSION_BUS_ADDRESS nor XDG_RUNTIME_DIR is set)";
    return;
  }
  BusError err;
  DBusConnection* c = dbus_connection_open_private(address.c_str(), &err.e);
  if (c == nullptr) {
    error_ = std::string("cannot reach the session bus: ") + err.e.message;
    return;
  }
  dbus_connection_set_exit_on_disconnect(c, FALSE);
  if (!Register(c, error_)) {
    dbus_connection_close(c);
    dbus_connection_unref(c);
    return;
  }
  connection_ = c;
}

GnomeShortcuts::~GnomeShortcuts() {
  if (connection_ == nullptr) return;
  dbus_connection_close(connection_);
  dbus_connection_unref(connection_);
}

bool GnomeShortcuts::ShellRunning() {
  return connection_ != nullptr && HasOwner(connection_, kShell);
}

std::optional<ShortcutsAnswer> GnomeShortcuts::Read() {
  if (connection_ == nullptr) return std::nullopt;
  const Message call(dbus_message_new_method_call(kStore, kStorePath, kStore, "Lookup"));
  const char* table = kTable;
  const char* entry = kEntry;
  dbus_message_append_args(call.m, DBUS_TYPE_STRING, &table, DBUS_TYPE_STRING, &entry,
                           DBUS_TYPE_INVALID);
  BusError err;
  const Message reply(
      dbus_connection_send_with_reply_and_block(connection_, call.m, kTimeoutMs, &err.e));
  if (reply.m == nullptr) {
    // The store says "not found" until something is kept in the entry.
    if (err.e.name != nullptr && std::strstr(err.e.name, "NotFound") != nullptr)
      return ShortcutsAnswer::None;
    error_ = std::string("cannot read the permission store: ") +
             (err.e.message != nullptr ? err.e.message : "no answer");
    return std::nullopt;
  }
  // (a{sas}v): each app's answers.
  DBusMessageIter top;
  if (dbus_message_iter_init(reply.m, &top) == FALSE ||
      dbus_message_iter_get_arg_type(&top) != DBUS_TYPE_ARRAY) {
    error_ = "the permission store answered in a form vurn does not know";
    return std::nullopt;
  }
  return AnswerIn(&top);
}

bool GnomeShortcuts::Write(ShortcutsAnswer answer) {
  if (connection_ == nullptr) return false;
  const char* table = kTable;
  const char* entry = kEntry;
  const char* app = kDesktopFileId;
  const bool remove = answer == ShortcutsAnswer::None;
  const Message call(dbus_message_new_method_call(kStore, kStorePath, kStore,
                                                  remove ? "DeletePermission" : "SetPermission"));
  if (remove) {
    dbus_message_append_args(call.m, DBUS_TYPE_STRING, &table, DBUS_TYPE_STRING, &entry,
                             DBUS_TYPE_STRING, &app, DBUS_TYPE_INVALID);
  } else {
    const dbus_bool_t create = TRUE;
    const char* value = answer == ShortcutsAnswer::Granted ? kGranted : kDenied;
    const char** values = &value;
    dbus_message_append_args(call.m, DBUS_TYPE_STRING, &table, DBUS_TYPE_BOOLEAN, &create,
                             DBUS_TYPE_STRING, &entry, DBUS_TYPE_STRING, &app, DBUS_TYPE_ARRAY,
                             DBUS_TYPE_STRING, &values, 1, DBUS_TYPE_INVALID);
  }
  BusError err;
  const Message reply(
      dbus_connection_send_with_reply_and_block(connection_, call.m, kTimeoutMs, &err.e));
  if (reply.m != nullptr) return true;
  // Nothing kept is nothing to take away.
  if (remove && err.e.name != nullptr && std::strstr(err.e.name, "NotFound") != nullptr) return true;
  error_ = std::string("cannot write to the permission store: ") +
           (err.e.message != nullptr ? err.e.message : "no answer");
  return false;
}

bool GnomeShortcuts::CloseOverview() {
  if (connection_ == nullptr) return false;
  const char* interface = kShell;
  const char* property = kOverview;
  const Message get(dbus_message_new_method_call(kShell, kShellPath, kProperties, "Get"));
  dbus_message_append_args(get.m, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                           DBUS_TYPE_INVALID);
  BusError err;
  const Message reply(
      dbus_connection_send_with_reply_and_block(connection_, get.m, kTimeoutMs, &err.e));
  if (reply.m == nullptr) return false;
  DBusMessageIter top;
  DBusMessageIter value;
  if (dbus_message_iter_init(reply.m, &top) == FALSE ||
      dbus_message_iter_get_arg_type(&top) != DBUS_TYPE_VARIANT)
    return false;
  dbus_message_iter_recurse(&top, &value);
  if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN) return false;
  dbus_bool_t open = FALSE;
  dbus_message_iter_get_basic(&value, &open);
  if (open == FALSE) return false;
  SendCloseOverview();
  return true;
}

void GnomeShortcuts::SendCloseOverview() {
  if (connection_ == nullptr) return;
  const char* interface = kShell;
  const char* property = kOverview;
  const Message set(dbus_message_new_method_call(kShell, kShellPath, kProperties, "Set"));
  DBusMessageIter args;
  DBusMessageIter variant;
  const dbus_bool_t closed = FALSE;
  dbus_message_iter_init_append(set.m, &args);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &interface);
  dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &property);
  dbus_message_iter_open_container(&args, DBUS_TYPE_VARIANT, DBUS_TYPE_BOOLEAN_AS_STRING, &variant);
  dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &closed);
  dbus_message_iter_close_container(&args, &variant);
  // No need to wait for the answer: the shell closes it as it reads this.
  dbus_connection_send(connection_, set.m, nullptr);
  dbus_connection_flush(connection_);
}

struct GnomeLookout::Shared {
  std::mutex m;
  bool quit = false;
  bool held = false;
  bool heldChanged = false;
  int checks = 0;  // CheckDeny() calls not yet served
  int closes = 0;  // CloseOverview() calls not yet served
  News news;
};

namespace {

using Clock = std::chrono::steady_clock;

// The overview opened: PropertiesChanged(s interface, a{sv} changed, as invalidated) of
// the shell's own object with OverviewActive true.
bool OverviewOpened(DBusMessage* m) {
  if (dbus_message_is_signal(m, kProperties, "PropertiesChanged") == FALSE ||
      dbus_message_has_path(m, kShellPath) == FALSE)
    return false;
  DBusMessageIter top;
  if (dbus_message_iter_init(m, &top) == FALSE || dbus_message_iter_get_arg_type(&top) != DBUS_TYPE_STRING)
    return false;
  const char* interface = nullptr;
  dbus_message_iter_get_basic(&top, &interface);
  if (std::strcmp(interface, kShell) != 0 || dbus_message_iter_next(&top) == FALSE ||
      dbus_message_iter_get_arg_type(&top) != DBUS_TYPE_ARRAY)
    return false;
  DBusMessageIter entries;
  dbus_message_iter_recurse(&top, &entries);
  for (; dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY;
       dbus_message_iter_next(&entries)) {
    DBusMessageIter pair;
    dbus_message_iter_recurse(&entries, &pair);
    if (dbus_message_iter_get_arg_type(&pair) != DBUS_TYPE_STRING) continue;
    const char* name = nullptr;
    dbus_message_iter_get_basic(&pair, &name);
    if (std::strcmp(name, kOverview) != 0 || dbus_message_iter_next(&pair) == FALSE ||
        dbus_message_iter_get_arg_type(&pair) != DBUS_TYPE_VARIANT)
      continue;
    DBusMessageIter value;
    dbus_message_iter_recurse(&pair, &value);
    if (dbus_message_iter_get_arg_type(&value) != DBUS_TYPE_BOOLEAN) continue;
    dbus_bool_t open = FALSE;
    dbus_message_iter_get_basic(&value, &open);
    return open == TRUE;
  }
  return false;
}

// The store kept a Deny for vurn: Changed(s table, s id, b deleted, a{sas} answers, v).
bool DenyKept(DBusMessage* m) {
  if (dbus_message_is_signal(m, kStore, "Changed") == FALSE) return false;
  DBusMessageIter it;
  if (dbus_message_iter_init(m, &it) == FALSE) return false;
  const char* words[2] = {kTable, kEntry};
  for (const char* want : words) {
    if (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_STRING) return false;
    const char* got = nullptr;
    dbus_message_iter_get_basic(&it, &got);
    if (std::strcmp(got, want) != 0 || dbus_message_iter_next(&it) == FALSE) return false;
  }
  if (dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_BOOLEAN) return false;
  dbus_bool_t deleted = FALSE;
  dbus_message_iter_get_basic(&it, &deleted);
  if (deleted == TRUE || dbus_message_iter_next(&it) == FALSE ||
      dbus_message_iter_get_arg_type(&it) != DBUS_TYPE_ARRAY)
    return false;
  return AnswerIn(&it) == ShortcutsAnswer::Denied;
}

void Follow(const std::shared_ptr<GnomeLookout::Shared>& shared) {
  GnomeShortcuts bus;
  if (!bus.Ok() || !bus.ShellRunning()) return;
  DBusConnection* c = bus.Connection();
  // With no error to fill, libdbus sends these without waiting for the answer.
  dbus_bus_add_match(c,
                     "type='signal',sender='org.gnome.Shell',path='/org/gnome/Shell',"
                     "interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
                     "arg0='org.gnome.Shell'",
                     nullptr);
  dbus_bus_add_match(c,
                     "type='signal',path='/org/freedesktop/impl/portal/PermissionStore',"
                     "interface='org.freedesktop.impl.portal.PermissionStore',member='Changed',"
                     "arg0='gnome',arg1='shortcuts-inhibitor'",
                     nullptr);
  dbus_connection_flush(c);
  // Kept from an earlier run (GNOME's settings, or a question answered then). A Deny
  // left standing would open the desktop to the child on every start: it goes, and
  // GNOME asks again.
  const bool keptDeny = bus.Read() == ShortcutsAnswer::Denied && bus.Write(ShortcutsAnswer::None);
  {
    const std::lock_guard<std::mutex> hold(shared->m);
    shared->news.shell = true;
    shared->news.keptDenyTaken = keptDeny;
    shared->news.keptDenyTakenAt = GnomeLookout::NowMs();
  }
  for (;;) {
    bool held = false;
    bool heldNow = false;
    int checks = 0;
    int closes = 0;
    {
      const std::lock_guard<std::mutex> hold(shared->m);
      if (shared->quit) return;
      held = shared->held;
      heldNow = held && shared->heldChanged;
      shared->heldChanged = false;
      checks = std::exchange(shared->checks, 0);
      closes = std::exchange(shared->closes, 0);
    }
    bool closed = false;
    bool denied = false;
    // An overview open as the lock is taken is closed too.
    if ((heldNow || closes > 0) && bus.CloseOverview()) closed = held;
    if (checks > 0 && bus.Read() == ShortcutsAnswer::Denied) denied = bus.Write(ShortcutsAnswer::None);
    // Signals are answered as they come, whichever order the shell sends its news in:
    // an overview seen open while held is closed, a Deny kept while held goes.
    if (dbus_connection_read_write(c, 20) == FALSE) return;
    while (DBusMessage* m = dbus_connection_pop_message(c)) {
      if (held && OverviewOpened(m)) {
        bus.SendCloseOverview();
        closed = true;
      } else if (held && DenyKept(m) && bus.Write(ShortcutsAnswer::None)) {
        denied = true;
      }
      dbus_message_unref(m);
    }
    const std::lock_guard<std::mutex> hold(shared->m);
    shared->news.overviewClosed |= closed;
    shared->news.denied |= denied;
    shared->news.checked |= checks > 0;
  }
}

}  // namespace

GnomeLookout::GnomeLookout() : shared_(std::make_shared<Shared>()) {
  // Detached: a bus that never answers keeps the thread, never the show.
  std::thread([shared = shared_] { Follow(shared); }).detach();
}

GnomeLookout::~GnomeLookout() {
  const std::lock_guard<std::mutex> hold(shared_->m);
  shared_->quit = true;
}

void GnomeLookout::SetHeld(bool held) {
  const std::lock_guard<std::mutex> hold(shared_->m);
  if (shared_->held != held) shared_->heldChanged = true;
  shared_->held = held;
}

void GnomeLookout::CheckDeny() {
  const std::lock_guard<std::mutex> hold(shared_->m);
  ++shared_->checks;
}

void GnomeLookout::CloseOverview() {
  const std::lock_guard<std::mutex> hold(shared_->m);
  ++shared_->closes;
}

std::int64_t GnomeLookout::NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
      .count();
}

GnomeLookout::News GnomeLookout::Take() {
  const std::lock_guard<std::mutex> hold(shared_->m);
  News news = shared_->news;
  const bool shell = news.shell;
  shared_->news = News{};
  shared_->news.shell = shell;
  return news;
}

int SetShortcutsAnswer(ShortcutsAnswer answer, std::string& out, int limitMs) {
  struct Job {
    std::mutex m;
    std::condition_variable done;
    bool finished = false;
    const char* waitingOn = "the session bus";
    int status = 1;
    std::string out;
  };
  auto job = std::make_shared<Job>();
  const std::string address = SessionBusAddress();
  std::thread([job, answer] {
    GnomeShortcuts store;
    std::string said;
    int status = 1;
    if (store.Ok()) {
      {
        const std::lock_guard<std::mutex> hold(job->m);
        job->waitingOn = "the permission store";
      }
      if (store.Write(answer)) status = 0;
    }
    if (status != 0) {
      said = "vurn: " + store.Error() + "\n";
    } else {
      if (answer == ShortcutsAnswer::Granted) {
        said =
            "vurn: GNOME now hands its shortcuts (Super, Alt+Tab, ...) to Vurn's Kid-Secure mode "
            "without asking, on every start (undo: vurn --forget-shortcuts)\n";
      } else {
        said =
            "vurn: GNOME keeps no answer for Vurn any more: it will ask the person at the screen "
            "when Kid-Secure mode starts (to answer ahead of time: vurn --allow-shortcuts)\n";
      }
      {
        const std::lock_guard<std::mutex> hold(job->m);
        job->waitingOn = "the session bus, asking whether GNOME Shell runs";
      }
      if (!store.ShellRunning())
        said += "vurn: (GNOME Shell is not running on this session bus; it reads this when it is)\n";
    }
    const std::lock_guard<std::mutex> hold(job->m);
    job->status = status;
    job->out = said;
    job->finished = true;
    job->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> wait(job->m);
  if (job->done.wait_for(wait, std::chrono::milliseconds(limitMs), [&] { return job->finished; })) {
    out = job->out;
    return job->status;
  }
  // The thread stays stuck on the bus; the program ends without it.
  const std::string seconds = std::to_string((limitMs + 500) / 1000) + " s";
  if (std::strcmp(job->waitingOn, "the session bus") == 0) {
    out = "vurn: the session bus (" + address + ") did not answer within " + seconds +
          "; nothing was written\n";
  } else {
    out = std::string("vurn: no answer from ") + job->waitingOn + " within " + seconds +
          "; GNOME may or may not have kept the change\n";
  }
  return 1;
}

}  // namespace vurn::sdl
