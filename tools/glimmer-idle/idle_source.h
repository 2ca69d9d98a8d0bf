// Where the watcher learns how long the session has been idle. A source
// wakes the watcher only when something it asked for happens: no polling.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class IdleSource {
 public:
  virtual ~IdleSource() = default;
  // Calls onIdle once, when the time since the last input reaches idleMs
  // (at once when it already has). A new call replaces the last.
  virtual void WaitIdle(uint64_t idleMs) = 0;
  // Calls onActive once, at the next input.
  virtual void WaitActive() = 0;
  // The time since the last input.
  virtual uint64_t IdleMs() = 0;
  // What it is, for --status.
  virtual std::string Name() const = 0;
  // Handles whatever came in and sends what is queued; called after the
  // main loop ran other work that may have talked to the source.
  virtual void Pump() {}
  // Called when the file descriptor the source gave is readable.
  virtual void Readable() { Pump(); }

  std::function<void()> onIdle;
  std::function<void()> onActive;
  // Called once when the desktop behind the source went away, with why.
  std::function<void(const std::string&)> onGone;
};
