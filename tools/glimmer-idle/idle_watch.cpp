/*
 * A three-state machine that turns the source's idle and activity callbacks and inhibitor changes
 * into at most one saver start per idle spell. Start arms the first idle wait. OnIdle moves to
 * inhibited-idle or started, then waits for input, and OnActive arms the idle wait again. Every
 * transition ends in Changed.
 */
#include "tools/glimmer-idle/idle_watch.h"

#include <utility>

IdleWatch::IdleWatch(IdleSource& source, uint64_t timeoutMs, std::function<void()> startSaver)
    : source_(source), timeoutMs_(timeoutMs), startSaver_(std::move(startSaver)) {
  source_.onIdle = [this] { OnIdle(); };
  source_.onActive = [this] { OnActive(); };
}

void IdleWatch::Start() {
  state_ = State::kWaitingIdle;
  source_.WaitIdle(timeoutMs_);
  Changed();
}

void IdleWatch::OnIdle() {
  // An idle report that arrives after the state has moved on is ignored.
  if (state_ != State::kWaitingIdle) return;
  if (inhibited_) {
    state_ = State::kIdleInhibited;
  } else {
    state_ = State::kSpellStarted;
    startSaver_();
  }
  source_.WaitActive();
  Changed();
}

void IdleWatch::OnActive() {
  state_ = State::kWaitingIdle;
  source_.WaitIdle(timeoutMs_);
  Changed();
}

void IdleWatch::SetInhibited(bool inhibited) {
  if (inhibited == inhibited_) return;
  inhibited_ = inhibited;
  if (!inhibited_ && state_ != State::kSpellStarted) {
    // The session was held awake until now: the whole timeout from here,
    // or from the next input if that comes first.
    state_ = State::kWaitingIdle;
    // For example, with 40000 ms already idle and a 300000 ms timeout, the watch is set for 340000
    // ms, which is the whole timeout counted from now.
    source_.WaitIdle(source_.IdleMs() + timeoutMs_);
    source_.WaitActive();
  }
  Changed();
}

std::string IdleWatch::Describe() const {
  switch (state_) {
    case State::kWaitingIdle: return inhibited_ ? "waiting for idle (inhibited)" : "waiting for idle";
    case State::kIdleInhibited: return "idle, inhibited: waiting for input or the end of the inhibition";
    case State::kSpellStarted: return "saver started this idle spell: waiting for input";
  }
  return "";
}

void IdleWatch::Changed() {
  if (onChange) onChange();
}
