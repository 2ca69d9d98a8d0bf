// glimmer-idle: starts a saver when the session has been idle long enough.
// One GLib main loop waits on everything: the idle source (GNOME's idle
// monitor on the session bus, the Wayland compositor's connection or the X
// connection's idle alarms), the session bus (inhibitors, the lock screen),
// the saver child and the termination signals. Between events it sleeps.
#include <glib-unix.h>
#include <gio/gio.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "tools/glimmer-idle/gnome_session.h"
#include "tools/glimmer-idle/idle_watch.h"
#include "tools/glimmer-idle/mutter_idle_source.h"
#include "tools/glimmer-idle/saver_process.h"
#include "tools/glimmer-idle/screensaver_service.h"
#include "tools/glimmer-idle/session_lock.h"
#include "tools/glimmer-idle/wayland_idle_source.h"
#include "tools/glimmer-idle/watch_options.h"
#include "tools/glimmer-idle/x11_idle_source.h"

namespace {

// What an X I/O error handler may reach: it must end the process.
SaverProcess* liveSaver = nullptr;
SessionLock* liveLock = nullptr;

int DisplayGone(Display*) {
  fprintf(stderr, "glimmer-idle: the X display went away\n");
  if (liveSaver != nullptr) liveSaver->Stop();
  if (liveLock != nullptr) liveLock->Release();
  _exit(0);
}

int PrintStatus() {
  std::string session = SessionKey();
  if (session.empty()) {
    fprintf(stderr, "glimmer-idle: no session: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
    return 1;
  }
  std::string status;
  if (!SessionLock::ReadRunning(session, &status)) {
    printf("glimmer-idle: no watcher runs for this session\n");
    return 3;
  }
  printf("%s", status.c_str());
  return 0;
}

bool HasValue(const char* variable) {
  const char* value = getenv(variable);
  return value != nullptr && *value != '\0';
}

// The idle source the session offers, opened, and the file descriptor the
// main loop waits on for it (-1 when the session bus carries it). GNOME's
// idle monitor comes first: under GNOME on Wayland the compositor offers no
// idle protocol, and under GNOME on X11 it also knows the Wayland input.
// Under any other Wayland compositor DISPLAY names its Xwayland, whose idle
// counter sees only the input of X programs: there the compositor's own
// protocol counts. Null with `error` when there is none.
std::unique_ptr<IdleSource> OpenIdleSource(GDBusConnection* bus, int* fd, std::string* error) {
  *fd = -1;
  if (bus != nullptr && MutterIdleSource::Offered(bus)) {
    auto mutter = std::make_unique<MutterIdleSource>(bus);
    if (!mutter->Open(error)) return nullptr;
    return mutter;
  }
  if (HasValue("WAYLAND_DISPLAY")) {
    auto wayland = std::make_unique<WaylandIdleSource>();
    if (!wayland->Open(error)) return nullptr;
    *fd = wayland->Fd();
    return wayland;
  }
  auto x11 = std::make_unique<X11IdleSource>();
  if (!x11->Open(error)) return nullptr;
  *fd = x11->Fd();
  XSetIOErrorHandler(&DisplayGone);
  return x11;
}

gboolean QuitLoop(gpointer data) {
  g_main_loop_quit(static_cast<GMainLoop*>(data));
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  WatchOptions options;
  int code = ParseWatchOptions(argc, argv, &options);
  if (code >= 0) return code;
  if (options.status) return PrintStatus();

  if (!HasValue("DISPLAY") && !HasValue("WAYLAND_DISPLAY")) {
    fprintf(stderr, "glimmer-idle: no X display (DISPLAY is not set) and no Wayland display "
                    "(WAYLAND_DISPLAY is not set): no idle source\n");
    return 1;
  }
  std::string session = SessionKey();
  SessionLock lock;
  std::string error;
  switch (lock.Acquire(session, &error)) {
    case SessionLock::Result::kTaken:
      printf("glimmer-idle: a watcher already runs for this session\n");
      return 0;
    case SessionLock::Result::kFailed: fprintf(stderr, "glimmer-idle: %s\n", error.c_str()); return 1;
    case SessionLock::Result::kHeld: break;
  }

  // The session bus is where GNOME's idle monitor and the inhibitors are;
  // without one the saver still starts, but nothing can hold it off.
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  int fd = -1;
  std::unique_ptr<IdleSource> source = OpenIdleSource(bus, &fd, &error);
  if (!source) {
    fprintf(stderr, "glimmer-idle: %s\n", error.c_str());
    if (bus != nullptr) g_object_unref(bus);
    return 1;
  }
  SaverProcess saver(options.saverPath);
  liveSaver = &saver;
  liveLock = &lock;

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  std::unique_ptr<ScreenSaverService> service;
  std::unique_ptr<GnomeSession> gnome;
  // The saver never starts over GNOME's lock screen: a locked session
  // holds it off as an inhibitor does.
  auto held = [&] { return (service && service->Inhibited()) || (gnome && (gnome->Inhibited() || gnome->Locked())); };
  IdleWatch watch(*source, options.timeoutMs, [&] {
    if (!held()) saver.Start();
  });
  source->onGone = [loop](const std::string& why) {
    fprintf(stderr, "glimmer-idle: %s\n", why.c_str());
    g_main_loop_quit(loop);
  };

  std::string busNote;
  if (bus == nullptr) {
    busNote = "session bus: none (no inhibitors can be seen)\n";
    fprintf(stderr, "glimmer-idle: no session bus: inhibit calls cannot be seen\n");
  } else {
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    g_signal_connect(bus, "closed", G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer data) {
                       fprintf(stderr, "glimmer-idle: the session bus went away\n");
                       g_main_loop_quit(static_cast<GMainLoop*>(data));
                     }),
                     loop);
  }

  auto writeStatus = [&] {
    char seconds[32];
    snprintf(seconds, sizeof seconds, "%llu", static_cast<unsigned long long>(options.timeoutMs / 1000));
    std::string text = "idle source: " + source->Name() + "\n" + "timeout: " + seconds + " s\n" +
                       "saver: " + options.saverPath + (saver.Running() ? " (running)" : "") + "\n" +
                       "state: " + watch.Describe() + "\n" + busNote;
    if (gnome) text += gnome->Describe();
    if (service) text += service->Describe();
    lock.WriteStatus(text);
  };
  watch.onChange = writeStatus;
  saver.onEnded = writeStatus;
  auto heldChanged = [&] {
    // The lock screen coming up ends a saver already running under it.
    if (gnome && gnome->Locked() && saver.Running()) saver.Stop();
    watch.SetInhibited(held());
    writeStatus();
    source->Pump();
  };
  if (bus != nullptr) {
    gnome = std::make_unique<GnomeSession>(bus, heldChanged);
    service = std::make_unique<ScreenSaverService>(bus, [&saver] { return saver.Running(); }, heldChanged);
  }

  if (fd >= 0) {
    g_unix_fd_add(
        fd, G_IO_IN,
        [](gint, GIOCondition, gpointer data) -> gboolean {
          static_cast<IdleSource*>(data)->Readable();
          return G_SOURCE_CONTINUE;
        },
        source.get());
  }
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, &QuitLoop, loop);

  watch.Start();
  source->Pump();
  g_main_loop_run(loop);

  saver.Stop();
  liveSaver = nullptr;
  liveLock = nullptr;
  service.reset();
  gnome.reset();
  source.reset();
  bool busLost = bus != nullptr && g_dbus_connection_is_closed(bus);
  if (bus != nullptr) g_object_unref(bus);
  g_main_loop_unref(loop);
  return busLost ? 1 : 0;
}
