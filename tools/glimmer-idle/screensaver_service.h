// org.freedesktop.ScreenSaver on the session bus, where no one else offers
// it: browsers and video players call Inhibit while they play and UnInhibit
// after. An inhibition lasts until its cookie is given back or its caller
// leaves the bus (a player that crashed holds nothing). Where the desktop
// owns the name, its own screen saver takes those calls.
#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class ScreenSaverService {
 public:
  // `saverActive` answers GetActive; `changed` is called whenever the
  // inhibitors or the name's ownership change.
  ScreenSaverService(GDBusConnection* bus, std::function<bool()> saverActive, std::function<void()> changed);
  ~ScreenSaverService();

  bool Inhibited() const { return !inhibitors_.empty(); }
  // The name's ownership and the inhibitors, lines for --status.
  std::string Describe() const;

 private:
  struct Inhibitor {
    std::string sender, application, reason;
  };
  static void Call(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);
  static void SenderVanished(GDBusConnection*, const gchar* name, gpointer self);
  uint32_t Inhibit(const std::string& sender, const std::string& application, const std::string& reason);
  bool UnInhibit(const std::string& sender, uint32_t cookie);
  void DropSender(const std::string& sender);

  GDBusConnection* bus_;
  std::function<bool()> saverActive_;
  std::function<void()> changed_;
  GDBusNodeInfo* interface_ = nullptr;
  guint objects_[2] = {0, 0};
  guint owner_ = 0;
  enum class Ownership { kAsking, kOwned, kOwnedByOther } ownership_ = Ownership::kAsking;
  uint32_t nextCookie_ = 1;
  std::map<uint32_t, Inhibitor> inhibitors_;
  std::map<std::string, guint> senderWatches_;
};
