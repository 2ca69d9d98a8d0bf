/*
 * Talks to the compositor through libwayland. Open connects and, in one roundtrip, binds the seat
 * and an idle notifier from the registry. WaitIdle makes a fresh notification whose idle and
 * resumed events reach Idled and Resumed through the listeners. Those two forward only when
 * WaitIdle or WaitActive armed the matching flag, so each request yields at most one onIdle or
 * onActive. Readable and Pump drive the connection from the owner's loop, and a failed read
 * latches gone_ and reports onGone once.
 */
#include "tools/glimmer-idle/wayland_idle_source.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ext-idle-notify-v1-client-protocol.h"
#ifdef GLIMMER_KDE_IDLE
#include "kde-idle-client-protocol.h"
#endif

namespace {

// These plain functions adapt the protocol listeners' C callbacks to the member handlers through
// the user data pointer.
void NotificationIdled(void* self, ext_idle_notification_v1*) { static_cast<WaylandIdleSource*>(self)->Idled(); }
void NotificationResumed(void* self, ext_idle_notification_v1*) { static_cast<WaylandIdleSource*>(self)->Resumed(); }
const ext_idle_notification_v1_listener kNotificationListener = {&NotificationIdled, &NotificationResumed};

#ifdef GLIMMER_KDE_IDLE
void KdeIdle(void* self, org_kde_kwin_idle_timeout*) { static_cast<WaylandIdleSource*>(self)->Idled(); }
void KdeResumed(void* self, org_kde_kwin_idle_timeout*) { static_cast<WaylandIdleSource*>(self)->Resumed(); }
const org_kde_kwin_idle_timeout_listener kKdeListener = {&KdeIdle, &KdeResumed};
#endif

// Removed globals are ignored, so the seat and the notifier stay bound.
void GlobalRemoved(void*, wl_registry*, uint32_t) {}

}  // namespace

WaylandIdleSource::~WaylandIdleSource() {
  // A source whose connection never opened has nothing to destroy.
  if (display_ == nullptr) return;
  DropNotification();
  if (notifier_ != nullptr) ext_idle_notifier_v1_destroy(notifier_);
#ifdef GLIMMER_KDE_IDLE
  if (kdeIdle_ != nullptr) org_kde_kwin_idle_destroy(kdeIdle_);
#endif
  if (seat_ != nullptr) wl_seat_destroy(seat_);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
}

void WaylandIdleSource::Global(void* self, wl_registry* registry, uint32_t name, const char* interface,
                               uint32_t) {
  auto* source = static_cast<WaylandIdleSource*>(self);
  // Only the first seat is bound; any later one is ignored.
  if (strcmp(interface, wl_seat_interface.name) == 0 && source->seat_ == nullptr) {
    source->seat_ = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
    source->notifier_ =
        static_cast<ext_idle_notifier_v1*>(wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
#ifdef GLIMMER_KDE_IDLE
  } else if (strcmp(interface, org_kde_kwin_idle_interface.name) == 0) {
    source->kdeIdle_ =
        static_cast<org_kde_kwin_idle*>(wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
#endif
  }
}

bool WaylandIdleSource::Open(std::string* error) {
  const char* name = getenv("WAYLAND_DISPLAY");
  // nullptr lets libwayland take the display from WAYLAND_DISPLAY itself; `name` is used only in
  // the error text.
  display_ = wl_display_connect(nullptr);
  if (display_ == nullptr) {
    *error = std::string("cannot connect to the Wayland compositor '") + (name != nullptr ? name : "") +
             "': " + strerror(errno);
    return false;
  }
  static const wl_registry_listener listener = {&WaylandIdleSource::Global, &GlobalRemoved};
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &listener, this);
  // The roundtrip waits until the compositor has sent its globals, so Global has run for each of
  // them before the checks below.
  if (wl_display_roundtrip(display_) < 0) {
    *error = "the Wayland compositor closed the connection";
    return false;
  }
  if (notifier_ == nullptr && kdeIdle_ == nullptr) {
    *error = "the Wayland compositor offers no idle protocol (neither ext-idle-notify-v1 nor org_kde_kwin_idle)";
    return false;
  }
  if (seat_ == nullptr) {
    *error = "the Wayland compositor offers no seat to watch for input";
    return false;
  }
  return true;
}

std::string WaylandIdleSource::Name() const {
  return notifier_ != nullptr ? "Wayland (the compositor's ext-idle-notify-v1)"
                              : "Wayland (the compositor's org_kde_kwin_idle)";
}

void WaylandIdleSource::DropNotification() {
  if (notification_ != nullptr) ext_idle_notification_v1_destroy(notification_);
  notification_ = nullptr;
#ifdef GLIMMER_KDE_IDLE
  if (kdeTimeout_ != nullptr) org_kde_kwin_idle_timeout_release(kdeTimeout_);
#endif
  kdeTimeout_ = nullptr;
}

void WaylandIdleSource::WaitIdle(uint64_t idleMs) {
  // A notification's timeout is fixed when it is made: a new one each time.
  DropNotification();
  // The protocol takes 32-bit milliseconds. 1440 minutes is 86400000 ms, well inside that range,
  // and anything above UINT32_MAX is clamped.
  const uint32_t timeout = idleMs > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(idleMs);
  if (notifier_ != nullptr) {
    notification_ = ext_idle_notifier_v1_get_idle_notification(notifier_, timeout, seat_);
    ext_idle_notification_v1_add_listener(notification_, &kNotificationListener, this);
#ifdef GLIMMER_KDE_IDLE
  } else {
    kdeTimeout_ = org_kde_kwin_idle_get_idle_timeout(kdeIdle_, seat_, timeout);
    org_kde_kwin_idle_timeout_add_listener(kdeTimeout_, &kKdeListener, this);
#endif
  }
  waitingIdle_ = true;
  // Flushed here so the request reaches the compositor without waiting for the next Pump.
  wl_display_flush(display_);
}

// The notification made by WaitIdle says "resumed" after its "idle"; until
// it said "idle", input is not told apart (the compositor restarts its
// count by itself).
void WaylandIdleSource::WaitActive() { waitingActive_ = true; }

void WaylandIdleSource::Idled() {
  // An idle event that arrives with no WaitIdle outstanding is dropped.
  if (!waitingIdle_) return;
  waitingIdle_ = false;
  if (onIdle) onIdle();
}

void WaylandIdleSource::Resumed() {
  if (!waitingActive_) return;
  waitingActive_ = false;
  if (onActive) onActive();
}

void WaylandIdleSource::Readable() {
  if (gone_) return;
  // wl_display_dispatch reads from the socket and handles the events; a negative result means the
  // connection is lost.
  if (wl_display_dispatch(display_) < 0) {
    gone_ = true;
    if (onGone) onGone("the Wayland compositor went away");
    return;
  }
  Pump();
}

void WaylandIdleSource::Pump() {
  if (gone_) return;
  wl_display_dispatch_pending(display_);
  // The flush sends any requests that the handlers queued.
  wl_display_flush(display_);
}
