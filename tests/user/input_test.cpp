// Input routing, keys, focus and activation, the cursor.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/testing.h"
#include "recorder.h"

namespace {

using usertest::MakeWindow;
using usertest::MessagesOf;

class Input : public ::testing::Test {
 protected:
  // Each test starts from the virtual clock and from the usertest recorder reset by Clear and
  // SetOverride(nullptr). This keeps one test's recorded messages out of the next.
  void SetUp() override {
    platform::ClockUseVirtual(1000000);
    usertest::Clear();
    usertest::SetOverride(nullptr);
  }

  // The first queued message, removed and dispatched.
  MSG Next() {
    MSG msg{};
    // TranslateMessage runs before dispatch, so a removed key-down can queue its character message
    // for the next call.
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return msg;
  }
};

// A top-level window at (100, 50) holds child A at (10, 10) and child B at
// (60, 10), both 40 x 40; A holds a grandchild G at (5, 5), 10 x 10.
struct RouteCase {
  const char* name;
  bool disableA, disableG, disableTop;
  int x, y;        // screen point
  int target;      // 0 top, 1 A, 2 B, 3 G, -1 none
  // These are the coordinates the target should receive in lParam, relative to its client area.
  int clientX, clientY;
};

std::ostream& operator<<(std::ostream& out, const RouteCase& c) { return out << c.name; }

class Routing : public Input, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(Routing, DisabledWindowsPassInputToTheirEnabledAncestor) {
  const RouteCase& c = GetParam();
  HWND top = MakeWindow(100, 50, 200, 100);
  HWND a = MakeWindow(10, 10, 40, 40, top, WS_VISIBLE | (c.disableA ? WS_DISABLED : 0));
  HWND b = MakeWindow(60, 10, 40, 40, top);
  HWND g = MakeWindow(5, 5, 10, 10, a, WS_VISIBLE | (c.disableG ? WS_DISABLED : 0));
  if (c.disableTop) EnableWindow(top, FALSE);
  // The queue is drained of the messages from creating and enabling the windows, so the first
  // mouse message found is the injected move.
  usertest::DrainQueue();
  HWND windows[] = {top, a, b, g};

  platform::InjectMouseMove(c.x, c.y);
  MSG msg;
  if (c.target < 0) {
    // When no enabled window lies under the point, no mouse message is queued anywhere.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
    return;
  }
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(msg.hwnd, windows[c.target]);
  // The low and high words of lParam are cast to SHORT because client coordinates are signed.
  EXPECT_EQ(static_cast<SHORT>(LOWORD(msg.lParam)), c.clientX);
  EXPECT_EQ(static_cast<SHORT>(HIWORD(msg.lParam)), c.clientY);
  // WindowFromPoint must agree with routing and return the enabled ancestor, not the disabled
  // window under the point.
  EXPECT_EQ(WindowFromPoint(POINT{c.x, c.y}), windows[c.target]);
}

// The client origins are top at (100, 50), A at (110, 60), B at (160, 60) and G at (115, 65). So
// (140, 90) is (30, 30) in A, or (40, 40) in top when A is disabled. The point (116, 66) is (1, 1)
// in G, (6, 6) in A, or (16, 16) in top. With top disabled, nothing enabled remains to take the
// input.
INSTANTIATE_TEST_SUITE_P(
    Cases, Routing,
    ::testing::Values(RouteCase{"EnabledChild", false, false, false, 140, 90, 1, 30, 30},
                      RouteCase{"DisabledChild", true, false, false, 140, 90, 0, 40, 40},
                      RouteCase{"DisabledGrandchild", false, true, false, 116, 66, 1, 6, 6},
                      RouteCase{"DisabledChain", true, true, false, 116, 66, 0, 16, 16},
                      RouteCase{"EnabledGrandchild", false, false, false, 116, 66, 3, 1, 1},
                      RouteCase{"OtherChild", true, false, false, 170, 70, 2, 10, 10},
                      RouteCase{"TopItself", false, false, false, 105, 55, 0, 5, 5},
                      RouteCase{"DisabledTopGetsNothing", false, false, true, 105, 55, -1, 0, 0},
                      RouteCase{"Outside", false, false, false, 10, 10, -1, 0, 0}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Input, SetCursorComesBeforeTheMouseMessage) {
  HWND top = MakeWindow(0, 0, 50, 50);
  usertest::DrainQueue();
  usertest::Clear();
  // The press lands at a new spot, so it first produces a move there. WM_SETCURSOR comes before
  // the move and again before the button-down, and the cursor position becomes (5, 6).
  platform::InjectMouseButton(platform::MouseButton::kLeft, true, 5, 6);
  usertest::DrainQueue();
  EXPECT_EQ(MessagesOf(top, {WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN}),
            (std::vector<UINT>{WM_SETCURSOR, WM_MOUSEMOVE, WM_SETCURSOR, WM_LBUTTONDOWN}));
  POINT at;
  GetCursorPos(&at);
  EXPECT_EQ(at.x, 5);
  EXPECT_EQ(at.y, 6);
}

// Where the system tells the pointer's place only to the window under it,
// GetCursorPos has no answer until the pointer is seen; the first sighting
// tells the window under it with a move, later ones do not.
TEST_F(Input, APointerNotYetSeenHasNoPositionUntilItIs) {
  HWND top = MakeWindow(0, 0, 50, 50);
  usertest::DrainQueue();
  // After the pointer is reported unseen, GetCursorPos fails and leaves the point as it was.
  platform::InjectPointerUnseen();
  POINT at{};
  EXPECT_FALSE(GetCursorPos(&at));
  platform::InjectPointerSeen(7, 8);
  EXPECT_TRUE(GetCursorPos(&at));
  EXPECT_EQ(at.x, 7);
  EXPECT_EQ(at.y, 8);
  // This second sighting queues no move. Clear runs before the drain, so the one WM_MOUSEMOVE
  // logged is the one queued by the first sighting.
  platform::InjectPointerSeen(9, 8);
  usertest::Clear();
  usertest::DrainQueue();
  EXPECT_EQ(MessagesOf(top, {WM_MOUSEMOVE}), (std::vector<UINT>{WM_MOUSEMOVE}));

  // A move is a sighting too.
  platform::InjectPointerUnseen();
  platform::InjectMouseMove(20, 20);
  EXPECT_TRUE(GetCursorPos(&at));
  EXPECT_EQ(at.x, 20);
}

// Three moves injected before anything is retrieved leave one WM_MOUSEMOVE carrying the last
// point, (3, 4). The window sits at the origin, so screen and client coordinates match.
TEST_F(Input, MovesCoalesceToTheLatest) {
  MakeWindow(0, 0, 50, 50);
  usertest::DrainQueue();
  platform::InjectMouseMove(1, 1);
  platform::InjectMouseMove(2, 2);
  platform::InjectMouseMove(3, 4);
  MSG msg = Next();
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(msg.lParam, MAKELPARAM(3, 4));
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
}

struct KeyCase {
  const char* name;
  std::vector<std::pair<UINT, bool>> keys;  // virtual key, down
  std::vector<std::pair<UINT, WPARAM>> expected;  // message, wParam
};

std::ostream& operator<<(std::ostream& out, const KeyCase& c) { return out << c.name; }

class Keys : public Input, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, BecomeKeyAndCharacterMessages) {
  HWND top = MakeWindow(0, 0, 50, 50);
  usertest::DrainQueue();
  ASSERT_EQ(GetFocus(), top);
  // Each (virtual key, down) pair is injected in order, and all of them are queued before any
  // message is read.
  for (auto [key, down] : GetParam().keys) platform::InjectKey(key, down);
  std::vector<std::pair<UINT, WPARAM>> got;
  MSG msg;
  // Each message is recorded before it is translated. The WM_CHAR that TranslateMessage queues is
  // then read next, which puts it right after its key-down in the result.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    got.emplace_back(msg.message, msg.wParam);
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  EXPECT_EQ(got, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Keys,
    ::testing::Values(
        KeyCase{"Letter", {{'A', true}, {'A', false}}, {{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'}}},
        KeyCase{"Shifted",
                {{VK_SHIFT, true}, {'1', true}},
                {{WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, '1'}, {WM_CHAR, '!'}}},
        KeyCase{"AltMakesSystemKeys",
                {{VK_MENU, true}, {'X', true}, {'X', false}, {VK_MENU, false}},
                {{WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'X'}, {WM_SYSCHAR, 'x'}, {WM_SYSKEYUP, 'X'},
                 {WM_SYSKEYUP, VK_MENU}}},
        KeyCase{"Escape", {{VK_ESCAPE, true}}, {{WM_KEYDOWN, VK_ESCAPE}, {WM_CHAR, 0x1B}}},
        KeyCase{"NoCharForArrows", {{VK_LEFT, true}}, {{WM_KEYDOWN, VK_LEFT}}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Input, KeyRepeatAndReleaseBits) {
  MakeWindow(0, 0, 50, 50);
  usertest::DrainQueue();
  // The third argument turns up in bits 16 to 23 of lParam, the scan-code field. Each message has
  // a repeat count of 1 in the low word.
  platform::InjectKey('Q', true, 0x10);
  platform::InjectKey('Q', true, 0x10);
  platform::InjectKey('Q', false, 0x10);
  MSG first, repeat, up;
  ASSERT_TRUE(PeekMessageA(&first, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&repeat, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&up, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  EXPECT_EQ(static_cast<DWORD>(first.lParam), 0x00100001u);
  // Bit 30 is set on the second press because the key was already down.
  EXPECT_EQ(static_cast<DWORD>(repeat.lParam), 0x40100001u);
  // On release, bits 30 and 31 are both set, because the key was down and is now going up.
  EXPECT_EQ(static_cast<DWORD>(up.lParam), 0xC0100001u);
}

TEST_F(Input, FocusAndActivationFollowTheSystemFocus) {
  HWND top = MakeWindow(0, 0, 50, 50);
  // The child is created disabled so that the later SetFocus can show a disabled window refusing
  // focus.
  HWND child = MakeWindow(0, 0, 10, 10, top, WS_VISIBLE | WS_DISABLED);
  usertest::DrainQueue();
  EXPECT_EQ(GetForegroundWindow(), top);
  EXPECT_EQ(GetFocus(), top);
  const std::vector<UINT> focusMessages{WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS,
                                        WM_KILLFOCUS};
  usertest::Clear();

  // When the system focus leaves, the window is told WM_NCACTIVATE, then WM_ACTIVATE, then
  // WM_ACTIVATEAPP, and loses focus last. The loop below checks that both activation messages say
  // "inactive".
  platform::InjectFocus(nullptr);
  EXPECT_EQ(MessagesOf(top, focusMessages),
            (std::vector<UINT>{WM_NCACTIVATE, WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS}));
  for (const auto& seen : usertest::Log()) {
    if (seen.message == WM_ACTIVATEAPP) {
      EXPECT_EQ(seen.wParam, 0u);
    }
    if (seen.message == WM_ACTIVATE) {
      EXPECT_EQ(LOWORD(seen.wParam), WA_INACTIVE);
    }
  }
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  usertest::Clear();

  // When the focus comes back, WM_ACTIVATEAPP comes first and WM_SETFOCUS last, which is the
  // reverse of the order on leaving.
  platform::InjectFocus(top);
  EXPECT_EQ(MessagesOf(top, focusMessages),
            (std::vector<UINT>{WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}));
  EXPECT_EQ(GetFocus(), top);
  EXPECT_EQ(SetFocus(child), nullptr) << "a disabled window takes no focus";
  EXPECT_TRUE(MessagesOf(child).empty());
}

// Creating a second top-level window activates it. Focus and activation move between the two
// windows, but neither gets WM_ACTIVATEAPP, because the program stays active.
TEST_F(Input, ActivationMovingBetweenOurWindowsKeepsTheProgramActive) {
  HWND first = MakeWindow(0, 0, 50, 50);
  usertest::DrainQueue();
  usertest::Clear();
  HWND second = MakeWindow(60, 0, 50, 50);
  EXPECT_EQ(MessagesOf(first, {WM_ACTIVATEAPP, WM_ACTIVATE, WM_KILLFOCUS}),
            (std::vector<UINT>{WM_ACTIVATE, WM_KILLFOCUS}));
  EXPECT_EQ(MessagesOf(second, {WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS}),
            (std::vector<UINT>{WM_ACTIVATE, WM_SETFOCUS}));
  EXPECT_EQ(GetFocus(), second);
}

// Destroying the focused top window sends WM_ACTIVATEAPP and WM_KILLFOCUS before WM_DESTROY, so
// the window can react while it still exists.
TEST_F(Input, DestroyingTheFocusWindowTellsItFirst) {
  HWND top = MakeWindow(0, 0, 50, 50);
  usertest::DrainQueue();
  usertest::Clear();
  DestroyWindow(top);
  EXPECT_EQ(MessagesOf(top, {WM_ACTIVATEAPP, WM_KILLFOCUS, WM_DESTROY}),
            (std::vector<UINT>{WM_ACTIVATEAPP, WM_KILLFOCUS, WM_DESTROY}));
}

// With no focus window, an injected key is dropped and nothing is queued.
TEST_F(Input, KeysWithoutAFocusGoNowhere) {
  MakeWindow(0, 0, 50, 50);
  usertest::DrainQueue();
  platform::InjectFocus(nullptr);
  platform::InjectKey('A', true);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Input, NullCursorHidesIt) {
  // Before any SetCursor, either the cursor is shown or no cursor is set.
  EXPECT_TRUE(platform::CursorShown() || GetCursor() == nullptr);
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
  SetCursor(arrow);
  EXPECT_TRUE(platform::CursorShown());
  // SetCursor returns the cursor it replaces, and a null cursor hides the pointer.
  EXPECT_EQ(SetCursor(nullptr), arrow);
  EXPECT_FALSE(platform::CursorShown());
  EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
  // A module handle and resource number that match no loaded icon give null.
  EXPECT_EQ(LoadIconA(reinterpret_cast<HINSTANCE>(0x400000), MAKEINTRESOURCEA(100)), nullptr);
}

TEST_F(Input, CaptureTakesTheMouseUntilReleased) {
  HWND left = MakeWindow(10, 5, 50, 50);
  HWND right = MakeWindow(100, 0, 50, 50);
  usertest::DrainQueue();
  usertest::Clear();
  // SetCapture returns the previous capture window, which is none at first.
  EXPECT_EQ(SetCapture(left), nullptr);
  EXPECT_EQ(GetCapture(), left);
  platform::InjectMouseMove(120, 10);  // over the right window
  usertest::DrainQueue();
  ASSERT_EQ(MessagesOf(left, {WM_MOUSEMOVE}), std::vector<UINT>{WM_MOUSEMOVE});
  EXPECT_TRUE(MessagesOf(right, {WM_MOUSEMOVE}).empty());
  for (const usertest::Seen& seen : usertest::Log()) {
    if (seen.window == left && seen.message == WM_MOUSEMOVE) {
      // The point (120, 10) lies over the right window, but it is reported relative to the left
      // window's client origin (10, 5), which gives (110, 5).
      EXPECT_EQ(seen.lParam, MAKELPARAM(110, 5)) << "in the capturing window's client coordinates";
    }
  }
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), nullptr);
  usertest::Clear();
  // After release, moves go by position again, so the right window gets this one.
  platform::InjectMouseMove(121, 11);
  usertest::DrainQueue();
  EXPECT_TRUE(MessagesOf(left, {WM_MOUSEMOVE}).empty());
  EXPECT_EQ(MessagesOf(right, {WM_MOUSEMOVE}), std::vector<UINT>{WM_MOUSEMOVE});
  // A handle that is no window takes nothing.
  DestroyWindow(left);
  EXPECT_EQ(SetCapture(left), nullptr);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, KeyStateFollowsTheKeys) {
  MakeWindow(0, 0, 50, 50);
  usertest::DrainQueue();
  // GetKeyState returns a signed value: a negative result means the key is down.
  EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
  platform::InjectKey(VK_SHIFT, true);
  usertest::DrainQueue();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0) << "the high bit tells a key is down";
  platform::InjectKey(VK_SHIFT, false);
  usertest::DrainQueue();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  // The low bit toggles with each press, not with a held key's repeats.
  int toggled = GetKeyState(VK_CAPITAL) & 1;
  // Two presses with no release in between are a press and a repeat, so the low bit flips once.
  // The next full press and release flips it back.
  platform::InjectKey(VK_CAPITAL, true);
  platform::InjectKey(VK_CAPITAL, true);
  platform::InjectKey(VK_CAPITAL, false);
  usertest::DrainQueue();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 1 - toggled);
  platform::InjectKey(VK_CAPITAL, true);
  platform::InjectKey(VK_CAPITAL, false);
  usertest::DrainQueue();
  EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, toggled);
  // Key codes outside 0 to 255 report 0.
  EXPECT_EQ(GetKeyState(-1), 0);
  EXPECT_EQ(GetKeyState(256), 0);
}

}  // namespace
