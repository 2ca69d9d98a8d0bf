/*
 * Watches the X server's IDLETIME counter through the SYNC extension. Open finds the counter,
 * WaitIdle and WaitActive each arm their own alarm through Arm, and Dispatch turns alarm events
 * into onIdle and onActive. Each alarm fires at most once per arming: Dispatch clears its armed
 * flag and ignores any event that does not meet the alarm's present threshold.
 */
#include "tools/glimmer-idle/x11_idle_source.h"

#include <cstdlib>
#include <cstring>

namespace {

int64_t ToInt(const XSyncValue& value) {
  // XSyncValue holds a 64-bit number as a signed high 32-bit half and an unsigned low 32-bit half.
  return (static_cast<int64_t>(XSyncValueHigh32(value)) << 32) | XSyncValueLow32(value);
}

XSyncValue FromInt(int64_t n) {
  XSyncValue value;
  XSyncIntsToValue(&value, static_cast<unsigned>(n & 0xFFFFFFFF), static_cast<int>(n >> 32));
  return value;
}

}  // namespace

X11IdleSource::~X11IdleSource() {
  if (display_ == nullptr) return;
  if (idle_.id != 0) XSyncDestroyAlarm(display_, idle_.id);
  if (active_.id != 0) XSyncDestroyAlarm(display_, active_.id);
  XCloseDisplay(display_);
}

bool X11IdleSource::Open(std::string* error) {
  const char* name = getenv("DISPLAY");
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) {
    *error = std::string("cannot open the X display '") + (name != nullptr ? name : "") + "'";
    return false;
  }
  int errorBase = 0, major = 0, minor = 0;
  // eventBase_ is kept because alarm events arrive with type eventBase_ + XSyncAlarmNotify.
  if (!XSyncQueryExtension(display_, &eventBase_, &errorBase) || !XSyncInitialize(display_, &major, &minor)) {
    *error = "the X server has no SYNC extension, so no idle counter";
    return false;
  }
  int count = 0;
  XSyncSystemCounter* counters = XSyncListSystemCounters(display_, &count);
  for (int i = 0; i < count; ++i) {
    // counter_ stays 0 unless some counter is named IDLETIME, and the check below turns that case
    // into an error.
    if (strcmp(counters[i].name, "IDLETIME") == 0) counter_ = counters[i].counter;
  }
  if (counters != nullptr) XSyncFreeSystemCounterList(counters);
  if (counter_ == 0) {
    *error = "the X server's SYNC extension has no IDLETIME counter";
    return false;
  }
  return true;
}

int X11IdleSource::Fd() const { return ConnectionNumber(display_); }

std::string X11IdleSource::Name() const { return "X11 (the SYNC extension's IDLETIME counter)"; }

uint64_t X11IdleSource::IdleMs() {
  XSyncValue value;
  // A failed query reads as 0 ms idle.
  if (!XSyncQueryCounter(display_, counter_, &value)) return 0;
  int64_t n = ToInt(value);
  return n > 0 ? static_cast<uint64_t>(n) : 0;
}

void X11IdleSource::Arm(Alarm& alarm, XSyncTestType test, int64_t value) {
  XSyncAlarmAttributes attributes{};
  attributes.trigger.counter = counter_;
  attributes.trigger.value_type = XSyncAbsolute;
  attributes.trigger.wait_value = FromInt(value);
  attributes.trigger.test_type = test;
  // With a delta of 0, the wait value is not moved on after the alarm fires.
  attributes.delta = FromInt(0);
  attributes.events = True;
  const unsigned long fields =
      XSyncCACounter | XSyncCAValueType | XSyncCAValue | XSyncCATestType | XSyncCADelta | XSyncCAEvents;
  // Each alarm is created once and then changed in place, so each of the two keeps a single id.
  if (alarm.id == 0) {
    alarm.id = XSyncCreateAlarm(display_, fields, &attributes);
  } else {
    XSyncChangeAlarm(display_, alarm.id, fields, &attributes);
  }
  alarm.armed = true;
  alarm.value = value;
  XFlush(display_);
}

void X11IdleSource::WaitIdle(uint64_t idleMs) {
  // A comparison, not a transition: an idle time already reached counts.
  Arm(idle_, XSyncPositiveComparison, static_cast<int64_t>(idleMs));
}

void X11IdleSource::WaitActive() {
  // Fires when the counter drops to below where it stands now: an input.
  int64_t now = static_cast<int64_t>(IdleMs());
  // For example, at 600000 ms idle the alarm waits for the counter to reach 599999 or less, which
  // happens when the counter resets at the next input.
  Arm(active_, XSyncNegativeComparison, now > 0 ? now - 1 : 0);
}

void X11IdleSource::Dispatch() {
  // Handles every event that is waiting and stops, without blocking, once the queue is empty.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type != eventBase_ + XSyncAlarmNotify) continue;
    const auto* notify = reinterpret_cast<const XSyncAlarmNotifyEvent*>(&event);
    int64_t value = ToInt(notify->counter_value);
    // An event of an alarm since changed may still come: only one that
    // meets the alarm's present test counts.
    if (notify->alarm == idle_.id && idle_.armed && value >= idle_.value) {
      idle_.armed = false;
      if (onIdle) onIdle();
    } else if (notify->alarm == active_.id && active_.armed && value <= active_.value) {
      active_.armed = false;
      if (onActive) onActive();
    }
  }
}
