/*
 * An idle source backed by GNOME's idle monitor on the session bus. Offered checks that the
 * monitor's name has an owner before anything is opened. Open subscribes to WatchFired, probes
 * GetIdletime to confirm the monitor answers, and watches the name so that its departure reports
 * onGone. WaitIdle and WaitActive each keep one monitor watch id and replace the previous one, and
 * Fired matches an incoming id against those two to call onIdle or onActive. Throughout, an id of
 * 0 means no watch is held.
 */
#include "tools/glimmer-idle/mutter_idle_source.h"

#include <cstdio>

namespace {

constexpr const char* kName = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* kInterface = "org.gnome.Mutter.IdleMonitor";

}  // namespace

bool MutterIdleSource::Offered(GDBusConnection* bus) {
  // Asks the bus daemon itself; a failed call reads as not offered.
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", kName),
                                                G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  if (reply == nullptr) return false;
  gboolean owned = FALSE;
  g_variant_get(reply, "(b)", &owned);
  g_variant_unref(reply);
  return owned;
}

MutterIdleSource::~MutterIdleSource() {
  if (nameWatch_ != 0) g_bus_unwatch_name(nameWatch_);
  if (subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
  // Removal calls are sent only while the connection is open, since a closed one cannot carry
  // them.
  if (!g_dbus_connection_is_closed(bus_)) {
    RemoveWatch(&idleWatch_);
    RemoveWatch(&activeWatch_);
  }
}

bool MutterIdleSource::Open(std::string* error) {
  // The signal is delivered to the static Fired with this as user data, which Fired casts back.
  subscription_ = g_dbus_connection_signal_subscribe(bus_, kName, kInterface, "WatchFired", kPath, nullptr,
                                                     G_DBUS_SIGNAL_FLAGS_NONE, &MutterIdleSource::Fired, this, nullptr);
  GError* failure = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus_, kName, kPath, kInterface, "GetIdletime", nullptr,
                                                G_VARIANT_TYPE("(t)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &failure);
  if (reply == nullptr) {
    *error = std::string("GNOME's idle monitor (") + kName + ") does not answer: " + failure->message;
    g_error_free(failure);
    return false;
  }
  g_variant_unref(reply);
  // Mutter leaving the bus is the session ending.
  nameWatch_ = g_bus_watch_name_on_connection(
      bus_, kName, G_BUS_NAME_WATCHER_FLAGS_NONE, nullptr,
      [](GDBusConnection*, const gchar*, gpointer self) {
        auto* source = static_cast<MutterIdleSource*>(self);
        if (source->onGone) source->onGone(std::string("GNOME's idle monitor (") + kName + ") left the session bus");
      },
      this, nullptr);
  return true;
}

std::string MutterIdleSource::Name() const { return std::string("GNOME (") + kName + ")"; }

guint32 MutterIdleSource::AddWatch(const char* method, GVariant* parameters) {
  GError* failure = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus_, kName, kPath, kInterface, method, parameters,
                                                G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &failure);
  if (reply == nullptr) {
    fprintf(stderr, "glimmer-idle: GNOME's idle monitor refused %s: %s\n", method, failure->message);
    g_error_free(failure);
    // A refused watch yields 0, which Fired never matches and RemoveWatch skips.
    return 0;
  }
  guint32 id = 0;
  g_variant_get(reply, "(u)", &id);
  g_variant_unref(reply);
  return id;
}

void MutterIdleSource::RemoveWatch(guint32* id) {
  if (*id == 0) return;
  // A watch that already fired and went is no error worth telling.
  g_dbus_connection_call(bus_, kName, kPath, kInterface, "RemoveWatch", g_variant_new("(u)", *id), nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  *id = 0;
}

void MutterIdleSource::WaitIdle(uint64_t idleMs) {
  // Removing the old watch first means at most one idle watch is held at a time.
  RemoveWatch(&idleWatch_);
  idleWatch_ = AddWatch("AddIdleWatch", g_variant_new("(t)", static_cast<guint64>(idleMs)));
}

void MutterIdleSource::WaitActive() {
  RemoveWatch(&activeWatch_);
  activeWatch_ = AddWatch("AddUserActiveWatch", nullptr);
}

uint64_t MutterIdleSource::IdleMs() {
  GVariant* reply = g_dbus_connection_call_sync(bus_, kName, kPath, kInterface, "GetIdletime", nullptr,
                                                G_VARIANT_TYPE("(t)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  // On failure this reports 0 ms, so IdleWatch's SetInhibited then waits exactly the timeout.
  if (reply == nullptr) return 0;
  guint64 ms = 0;
  g_variant_get(reply, "(t)", &ms);
  g_variant_unref(reply);
  return ms;
}

void MutterIdleSource::Fired(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                             GVariant* parameters, gpointer self) {
  auto* source = static_cast<MutterIdleSource*>(self);
  guint32 id = 0;
  g_variant_get(parameters, "(u)", &id);
  // An id of 0 is skipped, since it would otherwise match an empty idleWatch_ or activeWatch_.
  if (id == 0) return;
  if (id == source->idleWatch_) {
    // An idle watch fires again every idle spell: it counts once a call.
    source->RemoveWatch(&source->idleWatch_);
    if (source->onIdle) source->onIdle();
  } else if (id == source->activeWatch_) {
    // Mutter ends a user-active watch once it fired.
    source->activeWatch_ = 0;
    if (source->onActive) source->onActive();
  }
}
