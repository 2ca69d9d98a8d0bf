/*
 * Tracks two facts of the GNOME session over D-Bus: whether the session manager reports idle as
 * inhibited, and whether the screen saver reports itself active. The constructor subscribes to the
 * signals each service sends on a change and watches each bus name. Every signal and every owner
 * change leads to AskInhibited or AskLocked, which make a blocking call, store the answer and call
 * changed_ only when it differs. The presence flags gate those calls, so an absent name reads as
 * false without a round trip. The destructor drops the name watches and subscriptions, all of
 * which carry this as their user data.
 */
#include "tools/glimmer-idle/gnome_session.h"

#include <utility>

namespace {

constexpr const char* kManager = "org.gnome.SessionManager";
constexpr const char* kManagerPath = "/org/gnome/SessionManager";
constexpr const char* kScreenSaver = "org.gnome.ScreenSaver";
constexpr const char* kScreenSaverPath = "/org/gnome/ScreenSaver";
// The flag of IsInhibited that holds off the session going idle.
constexpr guint32 kInhibitIdle = 8;

// Calls `method` of `name` and reads its one boolean; false when it fails.
bool AskBool(GDBusConnection* bus, const char* name, const char* path, const char* method, GVariant* parameters) {
  // Blocking call that expects a "(b)" reply; an error, a reply of another type or a name with no
  // owner all come back as null.
  GVariant* reply = g_dbus_connection_call_sync(bus, name, path, name, method, parameters, G_VARIANT_TYPE("(b)"),
                                                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (reply == nullptr) return false;
  gboolean value = FALSE;
  g_variant_get(reply, "(b)", &value);
  g_variant_unref(reply);
  return value;
}

}  // namespace

GnomeSession::GnomeSession(GDBusConnection* bus, std::function<void()> changed)
    : bus_(bus), changed_(std::move(changed)) {
  // The unary plus turns the captureless lambda into a plain function pointer, which the C
  // callback needs. Both manager signals share it and ignore their arguments: any add or remove
  // just triggers a fresh ask.
  const auto managerSignal = +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                                 gpointer self) {
    static_cast<GnomeSession*>(self)->AskInhibited();
  };
  // i is 0 then 1, filling both signal slots with InhibitorAdded and InhibitorRemoved.
  for (int i = 0; i < 2; ++i) {
    manager_.signals[i] = g_dbus_connection_signal_subscribe(
        bus_, kManager, kManager, i == 0 ? "InhibitorAdded" : "InhibitorRemoved", kManagerPath, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE, managerSignal, this, nullptr);
  }
  // The screen saver needs only slot 0; slot 1 stays 0, and Unwatch skips it.
  screenSaver_.signals[0] = g_dbus_connection_signal_subscribe(
      bus_, kScreenSaver, kScreenSaver, "ActiveChanged", kScreenSaverPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer self) {
        static_cast<GnomeSession*>(self)->AskLocked();
      },
      this, nullptr);

  // Appearing or going, each name is asked again (a gone one answers no).
  const auto managerSeen = +[](GDBusConnection*, const gchar*, const gchar*, gpointer self) {
    auto* session = static_cast<GnomeSession*>(self);
    session->manager_.present = true;
    session->AskInhibited();
    session->changed_();  // --status shows the name's presence
  };
  const auto managerGone = +[](GDBusConnection*, const gchar*, gpointer self) {
    auto* session = static_cast<GnomeSession*>(self);
    session->manager_.present = false;
    // With present now false, AskInhibited makes no call and reads false, so a vanished manager
    // clears any inhibition it had reported.
    session->AskInhibited();
    session->changed_();  // --status shows the name's presence
  };
  manager_.name = g_bus_watch_name_on_connection(bus_, kManager, G_BUS_NAME_WATCHER_FLAGS_NONE, managerSeen,
                                                 managerGone, this, nullptr);
  const auto saverSeen = +[](GDBusConnection*, const gchar*, const gchar*, gpointer self) {
    auto* session = static_cast<GnomeSession*>(self);
    session->screenSaver_.present = true;
    session->AskLocked();
    session->changed_();  // --status shows the name's presence
  };
  const auto saverGone = +[](GDBusConnection*, const gchar*, gpointer self) {
    auto* session = static_cast<GnomeSession*>(self);
    session->screenSaver_.present = false;
    session->AskLocked();
    session->changed_();  // --status shows the name's presence
  };
  screenSaver_.name = g_bus_watch_name_on_connection(bus_, kScreenSaver, G_BUS_NAME_WATCHER_FLAGS_NONE, saverSeen,
                                                     saverGone, this, nullptr);
}

GnomeSession::~GnomeSession() {
  Unwatch(manager_);
  Unwatch(screenSaver_);
}

void GnomeSession::Unwatch(Watched& watched) {
  // An id of 0 means the watch or subscription was never made.
  if (watched.name != 0) g_bus_unwatch_name(watched.name);
  for (guint signal : watched.signals) {
    if (signal != 0) g_dbus_connection_signal_unsubscribe(bus_, signal);
  }
}

void GnomeSession::AskInhibited() {
  // The && short-circuits, so the parameter variant is built only when the call is actually made.
  bool inhibited = manager_.present &&
                   AskBool(bus_, kManager, kManagerPath, "IsInhibited", g_variant_new("(u)", kInhibitIdle));
  // Only a real change reaches changed_, so repeated signals with the same answer cost nothing
  // further.
  if (inhibited == inhibited_) return;
  inhibited_ = inhibited;
  changed_();
}

void GnomeSession::AskLocked() {
  bool locked = screenSaver_.present && AskBool(bus_, kScreenSaver, kScreenSaverPath, "GetActive", nullptr);
  if (locked == locked_) return;
  locked_ = locked;
  changed_();
}

std::string GnomeSession::Describe() const {
  std::string text;
  // An absent name leaves out its line; with neither name present the text is empty.
  if (manager_.present) {
    text += std::string("GNOME session inhibitors (") + kManager + "): " + (inhibited_ ? "idle inhibited" : "none") +
            "\n";
  }
  if (screenSaver_.present) {
    text += std::string("GNOME lock screen (") + kScreenSaver + "): " + (locked_ ? "locked" : "unlocked") + "\n";
  }
  return text;
}
