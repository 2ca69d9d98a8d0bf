// The X server's own idle time: the IDLETIME system counter of the SYNC
// extension, in milliseconds since the last input (XResetScreenSaver, as
// video players call it, resets it too). Two alarms on it wake the watcher:
// one when it reaches the idle time asked for, one when it falls back at
// the next input. Nothing polls.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/sync.h>

#include <string>

#include "tools/glimmer-idle/idle_source.h"

class X11IdleSource : public IdleSource {
 public:
  ~X11IdleSource() override;
  // Opens the display and finds the counter; false with `error` when either
  // is missing.
  bool Open(std::string* error);
  // The connection's file descriptor, readable when events came.
  int Fd() const;
  // Handles every event that came (and that Xlib has queued).
  void Dispatch();

  void WaitIdle(uint64_t idleMs) override;
  void WaitActive() override;
  uint64_t IdleMs() override;
  std::string Name() const override;
  void Pump() override { Dispatch(); }

 private:
  struct Alarm {
    XSyncAlarm id = 0;
    bool armed = false;
    int64_t value = 0;
  };
  void Arm(Alarm& alarm, XSyncTestType test, int64_t value);

  Display* display_ = nullptr;
  XSyncCounter counter_ = 0;
  int eventBase_ = 0;
  Alarm idle_;
  Alarm active_;
};
