#include "platform/sdl/wayland/gnome_shortcuts.h"

#include <dbus/dbus.h>

#include <cstdlib>
#include <cstring>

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

// The bus address, without ever starting a bus: libdbus's own default would run
// dbus-launch when there is none.
std::string SessionBusAddress() {
  if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a != nullptr && *a != '\0') return a;
  if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r != nullptr && *r == '/')
    return std::string("unix:path=") + r + "/bus";
  return {};
}

struct Message {
  DBusMessage* m;
  explicit Message(DBusMessage* message) : m(message) {}
  ~Message() {
    if (m != nullptr) dbus_message_unref(m);
  }
  Message(const Message&) = delete;
  Message& operator=(const Message&) = delete;
};

struct BusError {
  DBusError e;
  BusError() { dbus_error_init(&e); }
  ~BusError() { dbus_error_free(&e); }
  BusError(const BusError&) = delete;
  BusError& operator=(const BusError&) = delete;
};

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
  if (dbus_bus_register(c, &err.e) == FALSE) {
    error_ = std::string("the session bus does not take vurn: ") + err.e.message;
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
  if (connection_ == nullptr) return false;
  BusError err;
  return dbus_bus_name_has_owner(connection_, "org.gnome.Shell", &err.e) == TRUE;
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
  // (a{sas}v): each app's answers; ours is the first of its list.
  DBusMessageIter top;
  DBusMessageIter apps;
  if (dbus_message_iter_init(reply.m, &top) == FALSE ||
      dbus_message_iter_get_arg_type(&top) != DBUS_TYPE_ARRAY) {
    error_ = "the permission store answered in a form vurn does not know";
    return std::nullopt;
  }
  dbus_message_iter_recurse(&top, &apps);
  for (; dbus_message_iter_get_arg_type(&apps) == DBUS_TYPE_DICT_ENTRY;
       dbus_message_iter_next(&apps)) {
    DBusMessageIter pair;
    dbus_message_iter_recurse(&apps, &pair);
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
  const char* interface = "org.gnome.Shell";
  const char* property = "OverviewActive";
  const Message get(dbus_message_new_method_call("org.gnome.Shell", "/org/gnome/Shell",
                                                 "org.freedesktop.DBus.Properties", "Get"));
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

  const Message set(dbus_message_new_method_call("org.gnome.Shell", "/org/gnome/Shell",
                                                 "org.freedesktop.DBus.Properties", "Set"));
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
  return true;
}

int SetShortcutsAnswer(ShortcutsAnswer answer, std::string& out) {
  GnomeShortcuts store;
  if (!store.Ok() || !store.Write(answer)) {
    out = "vurn: " + store.Error() + "\n";
    return 1;
  }
  if (answer == ShortcutsAnswer::Granted) {
    out =
        "vurn: GNOME now hands its shortcuts (Super, Alt+Tab, ...) to Vurn's Kid-Secure mode "
        "without asking, on every start (undo: vurn --forget-shortcuts)\n";
  } else {
    out =
        "vurn: GNOME keeps no answer for Vurn any more: it will ask the person at the screen "
        "when Kid-Secure mode starts (to answer ahead of time: vurn --allow-shortcuts)\n";
  }
  if (!store.ShellRunning())
    out += "vurn: (GNOME Shell is not running on this session bus; it reads this when it is)\n";
  return 0;
}

}  // namespace vurn::sdl
