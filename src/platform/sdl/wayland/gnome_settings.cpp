#include "platform/sdl/wayland/gnome_settings.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/sdl/wayland/sway_mode.h"

namespace vurn::sdl {
namespace {

constexpr char kNoteHeader[] = "vurn: GNOME settings held shut; their values before:";
constexpr char kDefault[] = "-";  // the user had not set it: back to its default
constexpr int kBusTimeoutMs = 2000;

// Whose bindings: every key of these is a list of accelerators (or one, for a few
// older ones), all read live by mutter and GNOME Shell.
constexpr const char* kBindingSchemas[] = {
    "org.gnome.desktop.wm.keybindings",
    "org.gnome.shell.keybindings",
    "org.gnome.mutter.keybindings",
    "org.gnome.mutter.wayland.keybindings",  // restore-shortcuts (Super+Esc), the VT keys
    "org.gnome.settings-daemon.plugins.media-keys",
};
constexpr char kCustomBindings[] = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";

struct Fixed {
  const char* schema;
  const char* key;
  const char* shut;  // GVariant text
};
constexpr Fixed kFixed[] = {
    {"org.gnome.desktop.lockdown", "disable-command-line", "true"},  // Alt+F2, its "lg"
    {"org.gnome.desktop.lockdown", "disable-log-out", "true"},
    {"org.gnome.desktop.lockdown", "disable-user-switching", "true"},
    {"org.gnome.desktop.lockdown", "disable-lock-screen", "true"},
    {"org.gnome.mutter", "overlay-key", "''"},  // Super alone: the overview
    {"org.gnome.desktop.interface", "enable-hot-corners", "false"},
};

// One setting: a schema (at a path, for a relocatable one) and a key.
struct Setting {
  std::string schema;
  std::string path;
  std::string key;
  std::string shut;  // the value it is held at, as GVariant text
};

GSettingsSchema* LookUp(const std::string& schema) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  return source == nullptr ? nullptr : g_settings_schema_source_lookup(source, schema.c_str(), TRUE);
}

GSettings* Open(const std::string& schema, const std::string& path) {
  GSettingsSchema* s = LookUp(schema);
  if (s == nullptr) return nullptr;  // not installed: g_settings_new would abort
  GSettings* settings = g_settings_new_full(s, nullptr, path.empty() ? nullptr : path.c_str());
  g_settings_schema_unref(s);
  return settings;
}

bool HasKey(const std::string& schema, const char* key) {
  GSettingsSchema* s = LookUp(schema);
  if (s == nullptr) return false;
  const bool has = g_settings_schema_has_key(s, key) == TRUE;
  g_settings_schema_unref(s);
  return has;
}

// What there is to hold on this machine: the schemas not installed are left out.
std::vector<Setting> ToHold() {
  std::vector<Setting> all;
  for (const Fixed& f : kFixed)
    if (HasKey(f.schema, f.key)) all.push_back({f.schema, "", f.key, f.shut});
  for (const char* name : kBindingSchemas) {
    GSettingsSchema* s = LookUp(name);
    if (s == nullptr) continue;
    gchar** keys = g_settings_schema_list_keys(s);
    for (gchar** k = keys; *k != nullptr; ++k) {
      GSettingsSchemaKey* key = g_settings_schema_get_key(s, *k);
      const GVariantType* type = g_settings_schema_key_get_value_type(key);
      if (std::strcmp(*k, "custom-keybindings") != 0) {  // paths, not bindings
        if (g_variant_type_equal(type, G_VARIANT_TYPE_STRING_ARRAY))
          all.push_back({name, "", *k, "@as []"});
        else if (g_variant_type_equal(type, G_VARIANT_TYPE_STRING))
          all.push_back({name, "", *k, "''"});
      }
      g_settings_schema_key_unref(key);
    }
    g_strfreev(keys);
    g_settings_schema_unref(s);
  }
  // The user's own bindings (a terminal on Ctrl+Alt+T, say), each at a path of its own.
  if (GSettings* media = Open("org.gnome.settings-daemon.plugins.media-keys", "")) {
    if (HasKey("org.gnome.settings-daemon.plugins.media-keys", "custom-keybindings") &&
        HasKey(kCustomBindings, "binding")) {
      gchar** paths = g_settings_get_strv(media, "custom-keybindings");
      for (gchar** p = paths; *p != nullptr; ++p)
        if (g_variant_is_object_path(*p) && g_str_has_suffix(*p, "/"))
          all.push_back({kCustomBindings, *p, "binding", "''"});
      g_strfreev(paths);
    }
    g_object_unref(media);
  }
  return all;
}

// The setting's value as the user has it: GVariant text, or kDefault when the user has
// not set it.
std::string UserValue(GSettings* settings, const char* key) {
  GVariant* v = g_settings_get_user_value(settings, key);
  if (v == nullptr) return kDefault;
  gchar* text = g_variant_print(v, FALSE);
  std::string out = text;
  g_free(text);
  g_variant_unref(v);
  return out;
}

// Sets `key` to `text` (GVariant text of the key's type) or, for kDefault, back to
// its default. Whether the settings took it (a key an administrator locked does not).
bool Put(GSettings* settings, const char* key, const std::string& text) {
  if (text == kDefault) {
    g_settings_reset(settings, key);
    return true;
  }
  GSettingsSchema* schema = nullptr;
  g_object_get(settings, "settings-schema", &schema, nullptr);
  GSettingsSchemaKey* k = g_settings_schema_get_key(schema, key);
  GVariant* v = g_variant_parse(g_settings_schema_key_get_value_type(k), text.c_str(), nullptr,
                                nullptr, nullptr);
  g_settings_schema_key_unref(k);
  g_settings_schema_unref(schema);
  if (v == nullptr) return false;
  return g_settings_set_value(settings, key, v) == TRUE;  // takes the floating ref
}

// Each note line: schema, path (empty for a fixed schema), key and the value before,
// separated by tabs (GVariant text escapes any tab or newline of a string).
struct NoteLine {
  std::string schema, path, key, value;
};

bool ParseLine(const std::string& line, NoteLine& out) {
  std::string fields[4];
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t tab = line.find('\t', at);
    if (tab == std::string::npos) return false;
    fields[i] = line.substr(at, tab - at);
    at = tab + 1;
  }
  fields[3] = line.substr(at);
  out = {fields[0], fields[1], fields[2], fields[3]};
  return !out.schema.empty() && !out.key.empty() && !out.value.empty();
}

// Writes `text` to `path` whole or not at all: a power cut leaves the old note or the
// new one, never half of one.
bool WriteWhole(const std::string& path, const std::string& text) {
  const std::string part = path + ".part";
  const int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const bool ok = done == text.size() && fsync(fd) == 0;
  close(fd);
  if (!ok || std::rename(part.c_str(), path.c_str()) != 0) {
    unlink(part.c_str());
    return false;
  }
  const std::string folder = path.substr(0, path.rfind('/') + 1);
  const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

void MakeFolders(const std::string& path) {
  for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    mkdir(path.substr(0, at).c_str(), 0700);
}

// The session bus has GNOME Shell on it. Never starts a bus (GIO's own default would
// autolaunch one where there is none).
bool ShellOnBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  std::string a = address != nullptr ? address : "";
  if (a.empty()) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime != '/') return false;
    a = std::string("unix:path=") + runtime + "/bus";
  }
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      a.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return false;
  }
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "NameHasOwner", g_variant_new("(s)", "org.gnome.Shell"), G_VARIANT_TYPE("(b)"),
      G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs, nullptr, &error);
  gboolean has = FALSE;
  if (reply != nullptr) {
    g_variant_get(reply, "(b)", &has);
    g_variant_unref(reply);
  }
  g_clear_error(&error);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return has == TRUE;
}

}  // namespace

namespace {

// Gives back every setting the note at `note` names, then removes it.
void GiveBack(const std::string& note) {
  std::ifstream in(note);
  if (!in) return;
  std::string line;
  if (!std::getline(in, line) || line != kNoteHeader) {
    std::fprintf(stderr, "vurn: %s is not a note of GNOME settings; left alone\n", note.c_str());
    return;
  }
  bool all = true;
  while (std::getline(in, line)) {
    NoteLine n;
    if (!ParseLine(line, n)) continue;
    GSettings* settings = Open(n.schema, n.path);
    if (settings == nullptr) continue;
    if (HasKey(n.schema, n.key.c_str()) && !Put(settings, n.key.c_str(), n.value)) all = false;
    g_object_unref(settings);
  }
  g_settings_sync();
  if (!all)
    std::fprintf(stderr, "vurn: some of GNOME's settings could not be given back; see %s\n",
                 note.c_str());
  else
    unlink(note.c_str());
}

// Notes what each setting is now, then sets it shut. Whether it holds them.
bool Shut(const std::string& note) {
  const std::vector<Setting> settings = ToHold();
  std::ostringstream text;
  text << kNoteHeader << '\n';
  std::vector<GSettings*> open;
  for (const Setting& s : settings) {
    GSettings* g = Open(s.schema, s.path);
    open.push_back(g);
    if (g != nullptr) text << s.schema << '\t' << s.path << '\t' << s.key << '\t' << UserValue(g, s.key.c_str()) << '\n';
  }
  MakeFolders(note);
  const bool noted = WriteWhole(note, text.str());
  if (!noted)
    std::fprintf(stderr,
                 "vurn: cannot write %s, so GNOME's own shortcuts are not held shut (%s)\n",
                 note.c_str(), std::strerror(errno));
  for (std::size_t i = 0; i < settings.size(); ++i) {
    if (open[i] == nullptr) continue;
    if (noted) Put(open[i], settings[i].key.c_str(), settings[i].shut);
    g_object_unref(open[i]);
  }
  g_settings_sync();
  return noted;
}

// The holder process: reads its orders ('c' close, 'o' open) from the socket `parent`
// and answers each once it is carried out. When the orders end (the parent gone, even
// by SIGKILL), it gives everything back and ends.
[[noreturn]] void Hold(const std::string& note, int parent) {
  // Ctrl+C at a terminal and a hang-up reach the whole process group: the parent passes
  // them on to the show and ends, and then its orders end here.
  signal(SIGINT, SIG_IGN);
  signal(SIGHUP, SIG_IGN);
  signal(SIGTERM, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGCHLD, SIG_DFL);
  // GSettings sends its change news to this thread's own context, drained after each
  // step.
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  // One holder at a time, of GNOME's settings and of sway's mode each: a second vurn
  // that held too would note the first one's shut values as the user's. A lock file
  // beside the note (made only once there is something to note, so that a run without
  // GNOME leaves the home folder alone), and one in the session's runtime folder. Both
  // stay locked until this process ends.
  int gnomeLock = -1;
  const auto ownGnome = [&](bool make) {
    if (gnomeLock >= 0) return true;
    if (note.empty()) return false;
    if (make) MakeFolders(note);
    const int fd = open((note + ".lock").c_str(), O_RDWR | (make ? O_CREAT : 0) | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      return false;
    }
    gnomeLock = fd;
    return true;
  };
  bool ownSway = false;
  if (SwayThere()) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const int fd = runtime != nullptr && *runtime == '/'
                       ? open((std::string(runtime) + "/vurn-sway.lock").c_str(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0600)
                       : -1;
    ownSway = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  }
  if (access(note.c_str(), F_OK) == 0 && ownGnome(false)) {
    std::fprintf(stderr, "vurn: giving GNOME's settings back as they were before vurn held them\n");
    alarm(30);
    GiveBack(note);
    alarm(0);
  }
  // sway left in the held mode by a holder that was killed: its modes last only as
  // long as sway, so that one was this session's.
  if (ownSway && SwayMode() == kSwayHeldMode) {
    std::fprintf(stderr, "vurn: giving sway's bindings back (its default mode)\n");
    SwaySwitchMode("default");
  }
  bool held = false;
  std::string swayWas;  // sway's mode before the hold, while held
  for (;;) {
    char order = 0;
    const ssize_t n = read(parent, &order, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) order = 'o';  // the parent is gone
    // A bus that hangs must not keep the holder for ever: the note covers what it did
    // not get to.
    alarm(30);
    if (order == 'c') {
      if (!held) held = ShellOnBus() && ownGnome(true) && Shut(note);
      if (swayWas.empty() && ownSway) {
        const std::string mode = SwayMode();
        if (!mode.empty() && SwaySwitchMode(kSwayHeldMode))
          swayWas = mode == kSwayHeldMode ? "default" : mode;
      }
    } else if (order == 'o') {
      if (held) GiveBack(note);
      held = false;
      if (!swayWas.empty()) SwaySwitchMode(swayWas);
      swayWas.clear();
    }
    while (g_main_context_iteration(context, FALSE) == TRUE) {
    }
    alarm(0);
    if (n <= 0) break;
    const char ok = 'k';
    if (send(parent, &ok, 1, MSG_NOSIGNAL) < 0) {
      // the parent no longer waits for it
    }
  }
  std::fflush(stderr);
  _exit(0);
}

}  // namespace

struct GnomeSettingsHold::Shared {
  std::string note;
  bool started = false;
  int holder = -1;  // our end of the socket to the holder (its end closes as it ends)
  int asked = 0;    // orders sent, not yet answered
};

namespace {

// Starts the holder's process. Not a thread: the parent forks the show again and
// again, and a fork while a GLib thread holds a lock would leave the show that lock
// held; the parent itself stays without threads. Not a child either: the parent's
// children are its shows (the holder's child ends at once, and its own child does the
// work).
void Start(GnomeSettingsHold::Shared& shared) {
  if (shared.started) return;
  shared.started = true;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[0]);
    if (fork() != 0) _exit(0);
    prctl(PR_SET_NAME, "vurn-settings");
    Hold(shared.note, ends[1]);
  }
  close(ends[1]);
  if (pid < 0) {
    close(ends[0]);
    return;
  }
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  shared.holder = ends[0];
}

// A holder gone makes no signal here (MSG_NOSIGNAL), only no answer.
void Send(GnomeSettingsHold::Shared& shared, char order) {
  Start(shared);
  if (shared.holder >= 0 && send(shared.holder, &order, 1, MSG_NOSIGNAL) == 1) ++shared.asked;
}

}  // namespace

GnomeSettingsHold::GnomeSettingsHold(std::string note) : shared_(std::make_shared<Shared>()) {
  shared_->note = std::move(note);
  // A note left behind is given back now, and sway looked at; else the holder starts
  // with the first hold.
  if ((!shared_->note.empty() && access(shared_->note.c_str(), F_OK) == 0) || SwayThere())
    Start(*shared_);
}

GnomeSettingsHold::~GnomeSettingsHold() {
  if (shared_->holder < 0) return;
  // The end of the orders is the holder's order to give everything back and end; its
  // end of the socket closes as it does.
  shutdown(shared_->holder, SHUT_WR);
  pollfd p{shared_->holder, POLLIN, 0};
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) < 0) break;
    char answers[64];
    if (read(shared_->holder, answers, sizeof answers) <= 0) break;
  }
  // Still at work (a hung bus), it ends by itself, and the note covers what it has not
  // given back yet.
  close(shared_->holder);
}

void GnomeSettingsHold::Close() { Send(*shared_, 'c'); }

void GnomeSettingsHold::Open() { Send(*shared_, 'o'); }

bool GnomeSettingsHold::Settle(int limitMs) {
  if (shared_->holder < 0) return true;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (shared_->asked > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{shared_->holder, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char answers[64];
    const ssize_t n = read(shared_->holder, answers, sizeof answers);
    if (n <= 0) return false;  // the holder is gone
    shared_->asked -= static_cast<int>(n);
  }
  return true;
}
std::string GnomeSettingsHold::DefaultNote() {
  std::string state;
  if (const char* s = std::getenv("XDG_STATE_HOME"); s != nullptr && *s == '/') {
    state = s;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/') {
    state = std::string(home) + "/.local/state";
  } else {
    return {};
  }
  return state + "/vurn/gnome-settings-held";
}

}  // namespace vurn::sdl
