// When the saver starts: once the session has been idle for the timeout and
// nothing inhibits it; then not again until after the next input (one start
// an idle spell, so a saver that fails or crashes is never started in a
// loop). An idle time reached while inhibited starts nothing; when the last
// inhibitor goes, the timeout counts again from then.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tools/glimmer-idle/idle_source.h"

class IdleWatch {
 public:
  // `startSaver` starts the saver (and reports its own failure).
  IdleWatch(IdleSource& source, uint64_t timeoutMs, std::function<void()> startSaver);

  void Start();
  // Called whenever the inhibitors change.
  void SetInhibited(bool inhibited);
  // What it waits for, for --status.
  std::string Describe() const;
  // Called after every change of state.
  std::function<void()> onChange;

 private:
  enum class State { kWaitingIdle, kIdleInhibited, kSpellStarted };
  void OnIdle();
  void OnActive();
  void Changed();

  IdleSource& source_;
  uint64_t timeoutMs_;
  std::function<void()> startSaver_;
  State state_ = State::kWaitingIdle;
  bool inhibited_ = false;
};
