// The headless backend: a memory screen of GLIMMER_SCREEN size with nothing
// behind it, shown by the monitors GLIMMER_MONITORS lists (by default one
// showing all of it). The monitors are taken as given, so a test can lay
// them out anywhere; they are read again at each RefreshMonitors. The window
// system's stores are the screen (ComposeScreen reads them); input and focus
// come from the test interface; waiting is a condition variable that a post
// from any thread signals.
//
// The keyboard goes where a display with no window manager would send it:
// to the root last raised, and nowhere once that root is hidden, until the
// window system raises another.
#include "../wake_signal.h"
#include "scripted_input.h"
#include "platform/backend.h"
#include "platform/config.h"
#include "platform/testing.h"

namespace platform {
namespace {

// The root that has the display's keyboard; the loop's thread only.
HWND keyboardRoot = nullptr;

class HeadlessBackend : public Backend {
 public:
  HeadlessBackend() { ConfiguredScreenSize(&width_, &height_); }

  const char* Name() const override { return "headless"; }

  void ScreenSize(int* width, int* height) override {
    *width = width_;
    *height = height_;
  }

  std::vector<MonitorArea> Monitors() override {
    std::vector<MonitorArea> monitors = ConfiguredMonitors();
    return monitors.empty() ? Backend::Monitors() : monitors;
  }

  void ShowRoot(HWND, const RECT&, uint64_t, uint64_t, bool) override {}
  void HideRoot(HWND root) override {
    if (keyboardRoot == root) keyboardRoot = nullptr;
  }
  void Present(HWND, const RECT&) override {}
  void Raise(HWND root) override { keyboardRoot = root; }
  void SetCursorShown(bool) override {}
  bool QueryCursorPos(POINT*) override { return false; }
  bool NativeWindowRect(uint64_t, RECT*) override { return false; }
  // One process, one memory screen: no other program's windows to find.
  uint64_t FindNativeWindow(const char*, const char*) override { return 0; }
  bool RaiseNative(uint64_t) override { return false; }
  // Tests speak for the hardware; a child process hears them through its
  // environment.
  void PumpEvents() override { StartScriptedInput(); }

  void WaitEvents(int64_t timeoutMs) override { wakeSignal_.Wait(timeoutMs); }

  void Wake() override { wakeSignal_.Wake(); }

 private:
  int width_ = 0;
  int height_ = 0;
  WakeSignal wakeSignal_;
};

}  // namespace

Backend* CreateHeadlessBackend() { return new HeadlessBackend; }

HWND DisplayKeyboardRoot() { return keyboardRoot; }

}  // namespace platform
