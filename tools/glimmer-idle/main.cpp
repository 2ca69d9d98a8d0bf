// glimmer-idle: starts a saver when the session has been idle long enough.
// One GLib main loop waits on everything: the X connection (the idle
// alarms), the session bus (inhibitors), the saver child and the
// termination signals. Between events it sleeps.
#include <glib-unix.h>
#include <gio/gio.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "tools/glimmer-idle/idle_watch.h"
#include "tools/glimmer-idle/saver_process.h"
#include "tools/glimmer-idle/screensaver_service.h"
#include "tools/glimmer-idle/session_lock.h"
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

}  // namespace

int main(int argc, char** argv) {
  WatchOptions options;
  int code = ParseWatchOptions(argc, argv, &options);
  if (code >= 0) return code;
  if (options.status) return PrintStatus();

  // Under a Wayland compositor DISPLAY names its Xwayland, whose idle
  // counter sees only the input of X programs: the saver would start while
  // the user types into a Wayland window.
  if (const char* wayland = getenv("WAYLAND_DISPLAY"); wayland != nullptr && *wayland != '\0') {
    fprintf(stderr, "glimmer-idle: a Wayland session (WAYLAND_DISPLAY is set): no idle source for it here, "
                    "the X idle counter sees only X programs' input\n");
    return 1;
  }
  const char* display = getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    fprintf(stderr, "glimmer-idle: no X display (DISPLAY is not set): no idle source\n");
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

  X11IdleSource source;
  if (!source.Open(&error)) {
    fprintf(stderr, "glimmer-idle: %s\n", error.c_str());
    return 1;
  }
  SaverProcess saver(options.saverPath);
  liveSaver = &saver;
  liveLock = &lock;
  XSetIOErrorHandler(&DisplayGone);

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  IdleWatch watch(source, options.timeoutMs, [&saver] { saver.Start(); });

  // The session bus is where inhibitors come from; without one the saver
  // still starts, but nothing can hold it off.
  std::unique_ptr<ScreenSaverService> service;
  std::string busNote;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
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
    std::string text = "idle source: " + source.Name() + "\n" + "timeout: " + seconds + " s\n" +
                       "saver: " + options.saverPath + (saver.Running() ? " (running)" : "") + "\n" +
                       "state: " + watch.Describe() + "\n" + busNote;
    if (service) text += service->Describe();
    lock.WriteStatus(text);
  };
  watch.onChange = writeStatus;
  saver.onEnded = writeStatus;
  if (bus != nullptr) {
    service = std::make_unique<ScreenSaverService>(
        bus, [&saver] { return saver.Running(); },
        [&] {
          watch.SetInhibited(service && service->Inhibited());
          writeStatus();
          source.Dispatch();
        });
  }

  g_unix_fd_add(
      source.Fd(), G_IO_IN,
      [](gint, GIOCondition, gpointer data) -> gboolean {
        static_cast<X11IdleSource*>(data)->Dispatch();
        return G_SOURCE_CONTINUE;
      },
      &source);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    g_unix_signal_add(
        signal,
        [](gpointer data) -> gboolean {
          g_main_loop_quit(static_cast<GMainLoop*>(data));
          return G_SOURCE_CONTINUE;
        },
        loop);
  }

  watch.Start();
  source.Dispatch();
  g_main_loop_run(loop);

  saver.Stop();
  liveSaver = nullptr;
  liveLock = nullptr;
  service.reset();
  bool busLost = bus != nullptr && g_dbus_connection_is_closed(bus);
  if (bus != nullptr) g_object_unref(bus);
  g_main_loop_unref(loop);
  return busLost ? 1 : 0;
}
