// A window procedure may destroy its own window inside any message the
// window system sends it. For each message, the call that sent it must come
// back cleanly: the window gone for good (WM_NCDESTROY once, nothing after
// it), no activation, focus or capture left on the dead handle, and the
// other windows still working.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "recorder.h"
#include "win32.h"

namespace {

using usertest::Log;
using usertest::MakeWindow;
using usertest::MessagesOf;
using usertest::Seen;

struct Row {
  const char* name;
  UINT message;
  // Whether the window destroys itself from its very first message on (the
  // creation rows), or only once the row's action starts.
  bool fromCreation;
  // Whether the victim rather than the other window is active and has the
  // focus when the action starts.
  bool victimActive;
  // Makes `victim` (or, for creation rows, a new window) receive `message`;
  // `other` is a visible top-level window beside it. Returns what the
  // action's call returned, for the creation rows' check.
  std::function<HWND(HWND victim, HWND other)> act;
};

HWND CreateVictim(DWORD style) {
  return CreateWindowExA(0, usertest::RecorderClass(), "victim", WS_POPUP | style, 10, 10, 60, 40, nullptr, nullptr,
                         nullptr, nullptr);
}

HWND CreateVisible(HWND, HWND) { return CreateVictim(WS_VISIBLE); }

HWND Repaint(HWND victim, HWND) {
  InvalidateRect(victim, nullptr, TRUE);
  UpdateWindow(victim);
  return victim;
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"WM_NCCREATE", WM_NCCREATE, true, false, CreateVisible},
      {"WM_CREATE", WM_CREATE, true, false, CreateVisible},
      {"WM_SIZE at creation", WM_SIZE, true, false, CreateVisible},
      {"WM_MOVE at creation", WM_MOVE, true, false, CreateVisible},
      {"WM_SHOWWINDOW at creation", WM_SHOWWINDOW, true, false, CreateVisible},
      {"WM_ACTIVATE at creation", WM_ACTIVATE, true, false, CreateVisible},
      {"WM_SETFOCUS at creation", WM_SETFOCUS, true, false, CreateVisible},
      {"WM_SIZE from SetWindowPos", WM_SIZE, false, false,
       [](HWND victim, HWND) {
         SetWindowPos(victim, nullptr, 20, 20, 90, 70, SWP_NOZORDER);
         return victim;
       }},
      {"WM_MOVE from MoveWindow", WM_MOVE, false, false,
       [](HWND victim, HWND) {
         MoveWindow(victim, 30, 30, 60, 40, TRUE);
         return victim;
       }},
      {"WM_NCACTIVATE when activated", WM_NCACTIVATE, false, false,
       [](HWND victim, HWND) {
         SetActiveWindow(victim);
         return victim;
       }},
      {"WM_ACTIVATE when activated", WM_ACTIVATE, false, false,
       [](HWND victim, HWND) {
         SetActiveWindow(victim);
         return victim;
       }},
      {"WM_ACTIVATE when deactivated", WM_ACTIVATE, false, true,
       [](HWND victim, HWND other) {
         SetActiveWindow(other);
         return victim;
       }},
      {"WM_ACTIVATEAPP", WM_ACTIVATEAPP, false, false,
       [](HWND victim, HWND other) {
         platform::InjectFocus(nullptr);
         platform::InjectFocus(other);
         return victim;
       }},
      {"WM_SETFOCUS", WM_SETFOCUS, false, false,
       [](HWND victim, HWND) {
         SetFocus(victim);
         return victim;
       }},
      {"WM_KILLFOCUS", WM_KILLFOCUS, false, true,
       [](HWND victim, HWND other) {
         SetFocus(other);
         return victim;
       }},
      {"WM_ENABLE when disabled", WM_ENABLE, false, false,
       [](HWND victim, HWND) {
         EnableWindow(victim, FALSE);
         return victim;
       }},
      {"WM_ENABLE when enabled", WM_ENABLE, false, false,
       [](HWND victim, HWND) {
         EnableWindow(victim, FALSE);
         EnableWindow(victim, TRUE);
         return victim;
       }},
      {"WM_PAINT from UpdateWindow", WM_PAINT, false, false, Repaint},
      {"WM_ERASEBKGND from BeginPaint", WM_ERASEBKGND, false, false, Repaint},
      {"WM_SETCURSOR before a mouse message", WM_SETCURSOR, false, false,
       [](HWND victim, HWND) {
         platform::InjectMouseMove(30, 25);  // over the victim, above the other window
         MSG message;
         while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
           // A mouse message for a window its own WM_SETCURSOR destroyed is
           // not handed out.
           EXPECT_NE(message.hwnd, victim) << "message " << message.message;
           DispatchMessageA(&message);
         }
         return victim;
       }},
  };
  return rows;
}

TEST(Reentrancy, AWindowDestroyedInsideEachMessageIsGoneAndTheCallerGoesOn) {
  for (const Row& row : Rows()) {
    SCOPED_TRACE(row.name);
    HWND other = MakeWindow(200, 200, 50, 50);
    ASSERT_NE(other, nullptr);
    bool armed = row.fromCreation;
    HWND victim = nullptr;
    int destroyedInside = 0;
    usertest::SetOverride([&](HWND window, UINT message, WPARAM, LPARAM, LRESULT*) {
      if (window == other) return false;
      if (victim == nullptr) victim = window;
      if (armed && window == victim && message == row.message) {
        armed = false;
        if (DestroyWindow(window)) ++destroyedInside;
      }
      return false;
    });
    if (!row.fromCreation) {
      victim = CreateVictim(WS_VISIBLE);
      ASSERT_NE(victim, nullptr);
      HWND first = row.victimActive ? victim : other;
      SetActiveWindow(first);
      SetFocus(first);
      usertest::DrainQueue();
      ASSERT_EQ(GetFocus(), first);
      armed = true;
    }
    usertest::Clear();

    HWND returned = row.act(victim, other);
    usertest::DrainQueue();

    EXPECT_EQ(destroyedInside, 1) << "the message never reached the window";
    if (row.fromCreation) {
      EXPECT_EQ(returned, nullptr) << "creation handed out a destroyed window";
    }
    ASSERT_NE(victim, nullptr);
    EXPECT_FALSE(IsWindow(victim));
    std::vector<UINT> seen = MessagesOf(victim);
    size_t ncDestroys = 0, afterEnd = 0;
    for (UINT message : seen) {
      if (ncDestroys > 0) ++afterEnd;
      if (message == WM_NCDESTROY) ++ncDestroys;
    }
    EXPECT_EQ(ncDestroys, 1u);
    EXPECT_EQ(afterEnd, 0u) << "messages reached the window after WM_NCDESTROY";
    EXPECT_NE(GetActiveWindow(), victim);
    EXPECT_NE(GetFocus(), victim);
    EXPECT_NE(GetCapture(), victim);
    EXPECT_NE(GetForegroundWindow(), victim);

    // The window system goes on: the other window takes activation, focus,
    // a size and a repaint, and is destroyed normally.
    usertest::SetOverride(nullptr);
    usertest::Clear();
    EXPECT_TRUE(IsWindow(other));
    SetActiveWindow(other);
    EXPECT_EQ(GetActiveWindow(), other);
    SetFocus(other);
    EXPECT_EQ(GetFocus(), other);
    EXPECT_TRUE(SetWindowPos(other, nullptr, 0, 0, 40, 40, SWP_NOZORDER | SWP_NOMOVE));
    InvalidateRect(other, nullptr, TRUE);
    usertest::DrainQueue();
    std::vector<UINT> paints = MessagesOf(other, {WM_SIZE, WM_PAINT});
    EXPECT_EQ(paints, (std::vector<UINT>{WM_SIZE, WM_PAINT}));
    EXPECT_TRUE(DestroyWindow(other));
    EXPECT_FALSE(IsWindow(other));
  }
}

}  // namespace
