// A Wayland compositor's own idle notification: ext-idle-notify-v1 where
// the compositor offers it (KWin of Plasma 5.27, newer wlroots), else KDE's
// org_kde_kwin_idle (sway 1.7). The compositor counts the idle time itself
// and already honours Wayland idle inhibitors (a video playing full
// screen). A notification says "idle" once its timeout passed without input
// and "resumed" at the next input.
#pragma once

#include <wayland-client.h>

#include <string>

#include "tools/glimmer-idle/idle_source.h"

struct ext_idle_notifier_v1;
struct ext_idle_notification_v1;
struct org_kde_kwin_idle;
struct org_kde_kwin_idle_timeout;

class WaylandIdleSource : public IdleSource {
 public:
  ~WaylandIdleSource() override;
  // Connects to $WAYLAND_DISPLAY and finds a seat and an idle protocol;
  // false with `error` when any is missing.
  bool Open(std::string* error);
  // The connection's file descriptor, readable when events came.
  int Fd() const { return wl_display_get_fd(display_); }
  // Reads and handles what came; onGone when the compositor went away.
  void Readable() override;
  void Pump() override;

  // The compositor counts from the request: the timeout runs from now or
  // from the last input, whichever is later.
  void WaitIdle(uint64_t idleMs) override;
  void WaitActive() override;
  // Wayland does not tell the idle time; the compositor counts it.
  uint64_t IdleMs() override { return 0; }
  std::string Name() const override;

  // Called by the protocols' listeners.
  void Idled();
  void Resumed();

 private:
  static void Global(void* self, wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
  void DropNotification();

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_seat* seat_ = nullptr;
  ext_idle_notifier_v1* notifier_ = nullptr;
  ext_idle_notification_v1* notification_ = nullptr;
  org_kde_kwin_idle* kdeIdle_ = nullptr;
  org_kde_kwin_idle_timeout* kdeTimeout_ = nullptr;
  bool waitingIdle_ = false;
  bool waitingActive_ = false;
  bool gone_ = false;
};
