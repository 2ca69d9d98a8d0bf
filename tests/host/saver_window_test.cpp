// The saver window each mode makes: where it is, its styles and its class.
#include <gtest/gtest.h>

#include "saver_run.h"

namespace host_test {
namespace {

// Holds what Look reads from the saver window while the window still exists, so the test body can
// check it after Run has returned.
struct Seen {
  RECT rect{};
  LONG style = 0;
  LONG exStyle = 0;
  HWND parent = nullptr;
  WNDCLASSA saverClass{};
  HWND foreground = nullptr;
};

// The step runs at its scheduled time inside the run. It reads the rectangle, both styles, the
// parent, the registered class and the foreground window, and destroys the saver window last so
// that every read sees a live window.
std::function<void()> Look(Seen* seen) {
  return [seen] {
    GetWindowRect(saverHost.saverWindow, &seen->rect);
    seen->style = GetWindowLongA(saverHost.saverWindow, GWL_STYLE);
    seen->exStyle = GetWindowLongA(saverHost.saverWindow, GWL_EXSTYLE);
    seen->parent = GetParent(saverHost.saverWindow);
    GetClassInfoA(saverHost.saverInstance, kSaverClassName, &seen->saverClass);
    seen->foreground = GetForegroundWindow();
    DestroyWindow(saverHost.saverWindow);
  };
}

TEST(SaverWindow, FullScreenCoversTheDisplayAboveEverything) {
  SaverRun run;
  Seen seen;
  Outcome outcome = run.Run("/s", {{100, Look(&seen)}});
  EXPECT_EQ(outcome.result, 0);
  EXPECT_EQ(seen.rect.left, 0);
  EXPECT_EQ(seen.rect.top, 0);
  EXPECT_EQ(seen.rect.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(seen.rect.bottom, GetSystemMetrics(SM_CYSCREEN));
  // Only the upper 16 bits are compared, where the general window styles sit; the lower bits are
  // left to the class.
  EXPECT_EQ(static_cast<DWORD>(seen.style) & 0xFFFF0000u, 0x96000000u);
  EXPECT_TRUE(seen.exStyle & WS_EX_TOPMOST);
  EXPECT_EQ(seen.parent, nullptr);
  EXPECT_EQ(seen.foreground, saverHost.saverWindow);
  EXPECT_EQ(seen.saverClass.style, 0x2Bu);
  EXPECT_EQ(seen.saverClass.hCursor, nullptr);
}

TEST(SaverWindow, APreviewFillsTheHostsClientAreaWithoutTakingTheForeground) {
  SaverRun run;
  HWND host = platform::CreateForeignWindow(RECT{200, 100, 520, 340});
  HWND before = GetForegroundWindow();
  Seen seen;
  // The host window's handle is given after /p in decimal.
  run.Run("/p " + std::to_string(reinterpret_cast<uintptr_t>(host)), {{100, Look(&seen)}});
  // GetWindowRect gives screen coordinates, so the preview's rectangle matches the rectangle the
  // host was made with.
  EXPECT_EQ(seen.rect.left, 200);
  EXPECT_EQ(seen.rect.top, 100);
  EXPECT_EQ(seen.rect.right, 520);
  EXPECT_EQ(seen.rect.bottom, 340);
  EXPECT_EQ(static_cast<DWORD>(seen.style) & 0xFFFF0000u, 0x52000000u);
  EXPECT_FALSE(seen.exStyle & WS_EX_TOPMOST);
  EXPECT_EQ(seen.parent, host);
  EXPECT_EQ(seen.foreground, before);
}

TEST(SaverWindow, ASecondFullScreenStartRaisesTheFirstAndShowsNothing) {
  SaverRun run;
  WNDCLASSA other{};
  other.lpfnWndProc = DefWindowProcA;
  other.hInstance = GetModuleHandleA(nullptr);
  other.lpszClassName = kSaverClassName;
  // A window of the saver's class and title already exists, so a second /s start should find it
  // and return early.
  ASSERT_NE(RegisterClassA(&other), 0);
  HWND running = CreateWindowExA(0, kSaverClassName, kSaverTitle, WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(running, nullptr);
  // The run would unregister the class it finds; the window keeps it alive.
  Outcome outcome = run.Run("/s", {});
  EXPECT_EQ(outcome.result, 0);
  // No saver window was made, and the run did not wait for its limit; the earlier window is
  // brought to the foreground.
  EXPECT_FALSE(outcome.sawWindow);
  EXPECT_FALSE(outcome.ranToLimit);
  EXPECT_EQ(GetForegroundWindow(), running);
  DestroyWindow(running);
}

}  // namespace
}  // namespace host_test
