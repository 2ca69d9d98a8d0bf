/*
 * Serves org.freedesktop.ScreenSaver on two object paths and asks for the name without queueing.
 * Call sends incoming methods to Inhibit and UnInhibit, which keep inhibitors_ keyed by cookie.
 * Each caller that holds an inhibition gets one name watch in senderWatches_, and when that caller
 * leaves the bus, DropSender removes all of its inhibitions. Every change to the inhibitors or to
 * the name's ownership calls changed_, and the owner reads the result back through Inhibited and
 * Describe.
 */
#include "tools/glimmer-idle/screensaver_service.h"

#include <cstdio>
#include <utility>

namespace {

constexpr const char* kName = "org.freedesktop.ScreenSaver";
// Applications call it at either path: /ScreenSaver (KDE's, VLC) or the
// name's own.
constexpr const char* kPaths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};

// Parsed once in the constructor, and both paths share its single interface.
constexpr const char* kInterfaceXml =
    "<node>"
    "  <interface name='org.freedesktop.ScreenSaver'>"
    "    <method name='Inhibit'>"
    "      <arg name='application_name' type='s' direction='in'/>"
    "      <arg name='reason_for_inhibit' type='s' direction='in'/>"
    "      <arg name='cookie' type='u' direction='out'/>"
    "    </method>"
    "    <method name='UnInhibit'>"
    "      <arg name='cookie' type='u' direction='in'/>"
    "    </method>"
    "    <method name='GetActive'>"
    "      <arg type='b' direction='out'/>"
    "    </method>"
    "  </interface>"
    "</node>";

}  // namespace

ScreenSaverService::ScreenSaverService(GDBusConnection* bus, std::function<bool()> saverActive,
                                       std::function<void()> changed)
    : bus_(bus), saverActive_(std::move(saverActive)), changed_(std::move(changed)) {
  interface_ = g_dbus_node_info_new_for_xml(kInterfaceXml, nullptr);
  // Only method calls are handled, because the interface declares no properties.
  static const GDBusInterfaceVTable vtable = {&ScreenSaverService::Call, nullptr, nullptr, {}};
  // A registration that fails leaves 0 in its slot, and the destructor skips that slot.
  for (int i = 0; i < 2; ++i) {
    objects_[i] = g_dbus_connection_register_object(bus_, kPaths[i], interface_->interfaces[0], &vtable, this,
                                                     nullptr, nullptr);
  }
  // Not queued: when the desktop owns the name, it stays the desktop's.
  owner_ = g_bus_own_name_on_connection(
      bus_, kName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
      [](GDBusConnection*, const gchar*, gpointer self) {
        auto* service = static_cast<ScreenSaverService*>(self);
        service->ownership_ = Ownership::kOwned;
        service->changed_();
      },
      [](GDBusConnection*, const gchar*, gpointer self) {
        auto* service = static_cast<ScreenSaverService*>(self);
        // Logged only when the state changes to kOwnedByOther, not again at each repeated report
        // of the loss.
        if (service->ownership_ != Ownership::kOwnedByOther) {
          fprintf(stderr, "glimmer-idle: another program owns %s: its inhibitors are not seen here\n", kName);
        }
        service->ownership_ = Ownership::kOwnedByOther;
        service->changed_();
      },
      this, nullptr);
}

ScreenSaverService::~ScreenSaverService() {
  g_bus_unown_name(owner_);
  for (auto& [sender, watch] : senderWatches_) g_bus_unwatch_name(watch);
  for (guint object : objects_) {
    if (object != 0) g_dbus_connection_unregister_object(bus_, object);
  }
  g_dbus_node_info_unref(interface_);
}

void ScreenSaverService::Call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                              GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) {
  auto* service = static_cast<ScreenSaverService*>(self);
  // A missing sender becomes the empty name, and UnInhibit then matches only inhibitions that were
  // made under that same empty name.
  const std::string caller = sender != nullptr ? sender : "";
  if (g_strcmp0(method, "Inhibit") == 0) {
    const gchar* application = nullptr;
    const gchar* reason = nullptr;
    // &s borrows the strings from `parameters`, and Inhibit copies them into the stored Inhibitor.
    g_variant_get(parameters, "(&s&s)", &application, &reason);
    uint32_t cookie = service->Inhibit(caller, application, reason);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", cookie));
  } else if (g_strcmp0(method, "UnInhibit") == 0) {
    guint32 cookie = 0;
    g_variant_get(parameters, "(u)", &cookie);
    // A cookie that is unknown, or that belongs to another caller, gets INVALID_ARGS back, so one
    // program cannot end another program's inhibition.
    if (service->UnInhibit(caller, cookie)) {
      g_dbus_method_invocation_return_value(invocation, nullptr);
    } else {
      g_dbus_method_invocation_return_error(invocation, G_DBUS_ERROR, G_DBUS_ERROR_INVALID_ARGS,
                                            "no inhibition %u of this caller", cookie);
    }
  } else if (g_strcmp0(method, "GetActive") == 0) {
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(b)", service->saverActive_()));
  }
}

uint32_t ScreenSaverService::Inhibit(const std::string& sender, const std::string& application,
                                     const std::string& reason) {
  // Cookies count up from 1. When the counter wraps past UINT32_MAX it jumps back to 1, so 0 is
  // never handed out.
  uint32_t cookie = nextCookie_++;
  if (nextCookie_ == 0) nextCookie_ = 1;
  inhibitors_[cookie] = Inhibitor{sender, application, reason};
  // Each sender gets one watch, however many inhibitions it holds, and DropSender ends the watch
  // and all of those inhibitions at once.
  if (!senderWatches_.count(sender)) {
    senderWatches_[sender] = g_bus_watch_name_on_connection(bus_, sender.c_str(), G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                            nullptr, &ScreenSaverService::SenderVanished, this,
                                                            nullptr);
  }
  changed_();
  return cookie;
}

bool ScreenSaverService::UnInhibit(const std::string& sender, uint32_t cookie) {
  auto found = inhibitors_.find(cookie);
  if (found == inhibitors_.end() || found->second.sender != sender) return false;
  inhibitors_.erase(found);
  changed_();
  return true;
}

void ScreenSaverService::SenderVanished(GDBusConnection*, const gchar* name, gpointer self) {
  static_cast<ScreenSaverService*>(self)->DropSender(name);
}

// Runs when the sender's name loses its owner. The watch goes first, then every inhibition of that
// sender, and changed_ runs only if at least one was removed.
void ScreenSaverService::DropSender(const std::string& sender) {
  auto watch = senderWatches_.find(sender);
  if (watch != senderWatches_.end()) {
    g_bus_unwatch_name(watch->second);
    senderWatches_.erase(watch);
  }
  bool dropped = false;
  // erase returns the next iterator, so the loop advances by hand only when it keeps an entry.
  for (auto it = inhibitors_.begin(); it != inhibitors_.end();) {
    if (it->second.sender == sender) {
      it = inhibitors_.erase(it);
      dropped = true;
    } else {
      ++it;
    }
  }
  if (dropped) changed_();
}

std::string ScreenSaverService::Describe() const {
  std::string text = "org.freedesktop.ScreenSaver: ";
  switch (ownership_) {
    case Ownership::kAsking: text += "asking for the name\n"; break;
    case Ownership::kOwned: text += "offered by this watcher\n"; break;
    case Ownership::kOwnedByOther: text += "owned by another program (its inhibitors are not seen)\n"; break;
  }
  text += "inhibitors: " + std::to_string(inhibitors_.size()) + "\n";
  // One line per inhibitor, in cookie order; the cookie itself is not shown.
  for (const auto& [cookie, inhibitor] : inhibitors_) {
    text += "  " + inhibitor.application + " (" + inhibitor.reason + ")\n";
  }
  return text;
}
