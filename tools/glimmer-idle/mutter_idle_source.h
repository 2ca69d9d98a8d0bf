// GNOME's idle time, on Wayland and on X11 alike: Mutter's IdleMonitor on
// the session bus. An idle watch fires when the time since the last input
// reaches what was asked; a user-active watch fires once at the next input.
// Mutter drops both when the watcher leaves the bus.
#pragma once

#include <gio/gio.h>

#include <string>

#include "tools/glimmer-idle/idle_source.h"

class MutterIdleSource : public IdleSource {
 public:
  explicit MutterIdleSource(GDBusConnection* bus) : bus_(bus) {}
  ~MutterIdleSource() override;
  // Whether Mutter's IdleMonitor name has an owner on `bus`.
  static bool Offered(GDBusConnection* bus);
  // Subscribes to the watches' signal and follows Mutter's name; false with
  // `error` when Mutter does not answer.
  bool Open(std::string* error);

  void WaitIdle(uint64_t idleMs) override;
  void WaitActive() override;
  uint64_t IdleMs() override;
  std::string Name() const override;

 private:
  static void Fired(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                    gpointer self);
  // Adds a watch by `method`; 0 (logged) when Mutter refused it.
  guint32 AddWatch(const char* method, GVariant* parameters);
  void RemoveWatch(guint32* id);

  GDBusConnection* bus_;
  guint subscription_ = 0;
  guint nameWatch_ = 0;
  guint32 idleWatch_ = 0;
  guint32 activeWatch_ = 0;
};
