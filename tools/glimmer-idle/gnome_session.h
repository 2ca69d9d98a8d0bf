// What GNOME's session says about starting a saver: whether anything holds
// idle off (org.gnome.SessionManager.IsInhibited with the idle flag: video
// players, presentations) and whether the lock screen is up
// (org.gnome.ScreenSaver.GetActive). Each is asked only while its name has
// an owner, again whenever it announces a change.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>

class GnomeSession {
 public:
  // `changed` is called whenever Inhibited() or Locked() may have changed.
  GnomeSession(GDBusConnection* bus, std::function<void()> changed);
  ~GnomeSession();

  bool Inhibited() const { return inhibited_; }
  bool Locked() const { return locked_; }
  // Lines for --status.
  std::string Describe() const;

 private:
  struct Watched {
    guint name = 0;
    guint signals[2] = {0, 0};
    bool present = false;
  };
  void AskInhibited();
  void AskLocked();
  void Unwatch(Watched& watched);

  GDBusConnection* bus_;
  std::function<void()> changed_;
  Watched manager_;
  Watched screenSaver_;
  bool inhibited_ = false;
  bool locked_ = false;
};
