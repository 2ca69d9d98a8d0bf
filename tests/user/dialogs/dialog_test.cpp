// Dialogs on the headless screen: layout in dialog units, what the controls
// draw, the dialog keyboard, modality and nesting, and how a dialog that
// cannot be made fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "user/dialogs/dialog_driver.h"

namespace {

using namespace dialogtest;

// DS_SETFONT makes each template's trailing font and point size the basis of its dialog units.
constexpr DWORD kPlain = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;

// One default button at a known place, for layout.
const DIALOG_CONTROL kOneButton[] = {{"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 30, 50, 14}};
// Registered under id 600, which the tests open with MAKEINTRESOURCEA(600). Its place (20,16) and
// size (100x50) are in dialog units, and the layout test checks them in pixels.
const DialogResource kOneButtonDialog(600, {"One", kPlain, 20, 16, 100, 50, "MS Sans Serif", 8}, kOneButton);

// Every control kind.
const DIALOG_CONTROL kSample[] = {
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 80, 50, 14},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 70, 80, 50, 14},
    {"BUTTON", "&Enable Sound", 1003, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 60, 70, 10},
    {"STATIC", "Mid", 1010, SS_CENTER, 10, 5, 110, 8},
    {"STATIC", "Right", 1011, SS_RIGHT, 10, 15, 110, 8},
    {"EDIT", "", 1001, ES_PASSWORD | WS_BORDER | WS_TABSTOP, 10, 30, 110, 12},
    {"BUTTON", "&Other", 1020, BS_PUSHBUTTON | WS_TABSTOP, 130, 80, 50, 14},
};
// Template order sets the tab order here: OK, Cancel, check box, the two labels (no tab stop),
// edit, Other. The tab test relies on Other coming after the edit.
const DialogResource kSampleDialog(601, {"Sample", kPlain | DS_CENTER, 0, 0, 190, 100, "MS Sans Serif", 8}, kSample);

// Tab order: 1 and 3 are tab stops, 2 is one too but hidden at start, 4 is none.
const DIALOG_CONTROL kTabs[] = {
    {"BUTTON", "One", 1101, WS_TABSTOP, 5, 5, 40, 14},
    {"BUTTON", "Two", 1102, WS_TABSTOP, 5, 25, 40, 14},
    {"BUTTON", "Three", 1103, WS_TABSTOP, 5, 45, 40, 14},
    {"BUTTON", "Four", 1104, 0, 5, 65, 40, 14},
};
// None of these buttons is BS_DEFPUSHBUTTON, so Enter here has no default button to go to.
const DialogResource kTabsDialog(602, {"Tabs", kPlain, 0, 0, 60, 90, "MS Sans Serif", 8}, kTabs);

// A window of a class that records its life, beside a class that does not exist.
int probesMade = 0, probesGone = 0;
// Counts creations and final destructions, so the failed-template test can see that the control
// made before the failure was also destroyed.
LRESULT CALLBACK ProbeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) ++probesMade;
  if (message == WM_NCDESTROY) ++probesGone;
  return DefWindowProcA(window, message, wParam, lParam);
}
// The first control can be made once its class is registered. The second names an unregistered
// class, so building the dialog fails after the first control already exists.
const DIALOG_CONTROL kBroken[] = {
    {"DialogProbe", "", 1, 0, 0, 0, 10, 10},
    {"NoSuchClass", "", 2, 0, 0, 10, 10, 10},
};
const DialogResource kBrokenDialog(603, {"Broken", kPlain, 0, 0, 40, 40, "MS Sans Serif", 8}, kBroken);

const DIALOG_CONTROL kNoClose[] = {{"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 5, 40, 14}};
// Without WS_SYSMENU the caption has no close box, which lets the close-request test compare it
// with the sample dialog.
const DialogResource kNoCloseDialog(604, {"No close box", WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 60, 30,
                                          "MS Sans Serif", 8},
                                    kNoClose);

class Dialogs : public ::testing::Test {
 protected:
  // Every test in the fixture runs on the virtual clock, which the step timer depends on.
  void SetUp() override { UseVirtualClock(); }
};

// x is the average character width and y the character height, both in pixels, as the dialog-unit
// formulas use them.
struct BaseUnits {
  int x, y;
};

// The dialog base units of DejaVu Sans at 8 points, measured here the way
// the platform defines them.
BaseUnits DialogFontUnits() {
  HDC dc = CreateCompatibleDC(nullptr);
  // A negative height asks for a character height of 11 pixels rather than a cell height.
  HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
  HGDIOBJ old = SelectObject(dc, font);
  SIZE letters{};
  GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // The original font is selected back before the new one is deleted, so the font is not deleted
  // while the DC still holds it.
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  // The average width is half the width per 26 letters, rounded: 312 pixels for 52 letters gives
  // 312/26 = 12, then (12+1)/2 = 6.
  return {static_cast<int>((letters.cx / 26 + 1) / 2), static_cast<int>(tm.tmHeight)};
}

// Rounds dlu*y/8 to the nearest pixel: with y = 13, 14 units give (182+4)/8 = 23.
int PixelsY(const BaseUnits& units, int dlu) { return (dlu * units.y + 4) / 8; }

RECT ScreenRect(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r;
}

// The coordinates are relative to the window rectangle, so 0,0 is the outer corner including any
// frame or caption.
uint32_t At(HWND window, int x, int y) {
  RECT r = ScreenRect(window);
  return platform::ScreenPixel(r.left + x, r.top + y);
}

constexpr uint32_t kFace = 0xC0C0C0, kWhite = 0xFFFFFF, kBlack = 0x000000;

// The box around every pixel of `window` that is not the button face.
RECT InkBox(HWND window) {
  RECT r = ScreenRect(window);
  // The box starts inverted, so the first non-face pixel sets all four sides. With no such pixel
  // it stays inverted, with left beyond right.
  RECT box{r.right, r.bottom, r.left, r.top};
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x)
      if (platform::ScreenPixel(x, y) != kFace) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  return box;
}

TEST_F(Dialogs, DialogUnitsArePixelsOfTheDialogFont) {
  BaseUnits units = DialogFontUnits();
  // DejaVu Sans at 8 points: about 6 by 13 pixels.
  EXPECT_GE(units.x, 5);
  EXPECT_LE(units.x, 7);
  EXPECT_EQ(units.y, 13);
  // Horizontal units are quarters of x, vertical ones eighths of y, both rounded: with x = 6, 20
  // units give (120+2)/4 = 30 pixels.
  auto px = [&](int dlu) { return (dlu * units.x + 2) / 4; };
  auto py = [&](int dlu) { return (dlu * units.y + 4) / 8; };
  // A frameless popup, so its client area starts at its window corner 100,50, which is where the
  // template's offset is measured from.
  HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 100, 50, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
  Script script;
  script.steps = {[&](HWND dialog) {
    RECT d = ScreenRect(dialog);
    // Without DS_CENTER the template's place is in the owner's client area.
    EXPECT_EQ(d.left, 100 + px(20));
    EXPECT_EQ(d.top, 50 + py(16));
    EXPECT_EQ(d.right - d.left, px(100));
    EXPECT_EQ(d.bottom - d.top, py(50));
    HWND ok = GetDlgItem(dialog, IDOK);
    RECT b = ScreenRect(ok);
    EXPECT_EQ(b.left - d.left, px(10));
    EXPECT_EQ(b.top - d.top, py(30));
    EXPECT_EQ(b.right - b.left, px(50));
    EXPECT_EQ(b.bottom - b.top, py(14));
    // The OK button's template rectangle, 10,30 with size 50x14 given as right and bottom, so the
    // mapped values must equal the button's pixel offsets.
    RECT mapped{10, 30, 60, 44};
    EXPECT_TRUE(MapDialogRect(dialog, &mapped));
    EXPECT_EQ(mapped.left, px(10));
    EXPECT_EQ(mapped.right, px(60));
    EXPECT_EQ(mapped.bottom, py(44));
    // The face, and the focused default button: black frame, white edge inside.
    EXPECT_EQ(At(dialog, 2, 2), kFace);
    EXPECT_EQ(At(ok, 0, 0), kBlack);
    EXPECT_EQ(At(ok, 1, 1), kWhite);
    EXPECT_EQ(At(ok, px(50) - 1, py(14) - 1), kBlack);
    char caption[32];
    GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "One");
    // Enter goes to the default button, whose IDOK command reaches ScriptedProc and ends the run
    // with IDOK.
    Press(VK_RETURN);
  }};
  EXPECT_EQ(RunScripted(MAKEINTRESOURCEA(600), script, owner), IDOK);
  DestroyWindow(owner);
}

TEST_F(Dialogs, ControlsDrawTheClassicLook) {
  Script script;
  BaseUnits units = DialogFontUnits();
  script.steps = {
      [&](HWND dialog) {
        HWND ok = GetDlgItem(dialog, IDOK), cancel = GetDlgItem(dialog, IDCANCEL);
        // The default button wears the dark frame, the other a white edge.
        EXPECT_EQ(At(ok, 0, 0), kBlack);
        EXPECT_EQ(At(cancel, 0, 0), kWhite);
        // The check box, unchecked: a white box; the tick's middle pixel is white.
        HWND box = GetDlgItem(dialog, 1003);
        // Centres a 13-pixel box in the control's height: 10 units with y = 13 are (130+4)/8 = 16
        // pixels, so the box starts at row (16-13)/2 = 1.
        int top = (PixelsY(units, 10) - 13) / 2;
        EXPECT_EQ(At(box, 0, top), 0x808080u);  // the sunken edge's shadow
        EXPECT_EQ(At(box, 5, top + 7), kWhite);
        // The check is only looked at in the next step, after the control has had a chance to
        // repaint.
        CheckDlgButton(dialog, 1003, BST_CHECKED);
        // Centred and right-aligned labels.
        HWND mid = GetDlgItem(dialog, 1010), right = GetDlgItem(dialog, 1011);
        RECT m = ScreenRect(mid), ink = InkBox(mid);
        // A centred label leaves equal margins on both sides, allowing 2 pixels for rounding.
        EXPECT_NEAR(ink.left - m.left, m.right - ink.right, 2);
        RECT r = ScreenRect(right), rink = InkBox(right);
        EXPECT_LE(r.right - rink.right, 2);
        EXPECT_GT(rink.left - r.left, 40);
        // The keys go to the edit, because onInit focused it and initAnswer FALSE kept that focus.
        Type("abc");
      },
      [&](HWND dialog) {
        HWND box = GetDlgItem(dialog, 1003);
        int top = (PixelsY(units, 10) - 13) / 2;
        EXPECT_EQ(IsDlgButtonChecked(dialog, 1003), 1u);
        EXPECT_EQ(At(box, 5, top + 7), kBlack);  // the tick
        // The password shows one bullet a character, never the text.
        HWND edit = GetDlgItem(dialog, 1001);
        char text[16];
        // The stored text is the typed text, even though the edit shows something else.
        EXPECT_EQ(GetWindowTextA(edit, text, sizeof text), 3);
        EXPECT_STREQ(text, "abc");
        HDC dc = GetDC(edit);
        // The dialog's font is selected so that the measured string width matches what the edit
        // paints with.
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
        SIZE bullets{};
        GetTextExtentPoint32A(dc, "\x95\x95\x95", 3, &bullets);
        ReleaseDC(edit, dc);
        RECT e = ScreenRect(edit);
        int dark = 0, first = -1, last = -1;
        // Scans column by column inside a 3-pixel inset. Each column with any black pixel counts
        // once (the break stops the row scan), and first and last track the outermost dark
        // columns.
        for (LONG x = e.left + 3; x < e.right - 3; ++x)
          for (LONG y = e.top + 3; y < e.bottom - 3; ++y)
            if (platform::ScreenPixel(x, y) == kBlack) {
              ++dark;
              if (first < 0) first = x;
              last = x;
              break;
            }
        // Bullets and the caret after them.
        EXPECT_GT(dark, 0);
        // The dark span should be the width of three drawn characters plus one column for the
        // caret, within 3 pixels.
        EXPECT_NEAR(last - first + 1, bullets.cx + 1, 3);
        Press(VK_TAB);  // the next tab stop after the edit in template order
      },
      [&](HWND dialog) {
        HWND ok = GetDlgItem(dialog, IDOK), other = GetDlgItem(dialog, 1020);
        // Tab from the edit skips the labels and reaches Other, the next tab stop in template
        // order.
        EXPECT_EQ(GetFocus(), other);
        // The focused push button takes the dark frame from the default one.
        EXPECT_EQ(At(other, 0, 0), kBlack);
        EXPECT_EQ(At(ok, 0, 0), kWhite);
        Press(VK_ESCAPE);
      }};
  script.onInit = [](HWND dialog) { SetFocus(GetDlgItem(dialog, 1001)); };
  // FALSE keeps the focus that onInit set on the edit, instead of the first tab stop.
  script.initAnswer = FALSE;
  EXPECT_EQ(RunScripted(MAKEINTRESOURCEA(601), script), IDCANCEL);
}

// The dialog keyboard, one case a row: what the focus starts on, the keys,
// and where the focus or the commands end up.
struct KeyCase {
  const char* name;
  LPCSTR dialog;
  int startId;                     // focused before the keys (0: as WM_INITDIALOG left it)
  std::function<void()> keys;
  int focusId;                     // expected focus after (0: not checked)
  std::vector<int> commands;       // expected commands, in order
  int checked;                     // expected state of check box 1003 (-1: not checked)
};

// gtest prints a parameter with this operator, so each case is reported by its name.
std::ostream& operator<<(std::ostream& out, const KeyCase& c) { return out << c.name; }

// Takes the virtual clock from Dialogs and one KeyCase from the Values list below.
class Keyboard : public Dialogs, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keyboard, MovesFocusAndPressesButtons) {
  const KeyCase& c = GetParam();
  Script script;
  script.onInit = [&](HWND dialog) {
    // MAKEINTRESOURCEA yields a pointer made from the id, so comparing pointers compares template
    // ids.
    if (c.dialog == MAKEINTRESOURCEA(602)) ShowWindow(GetDlgItem(dialog, 1102), SW_HIDE);
  };
  // Commands other than the closing ones are only recorded.
  // Every button command is recorded, and none ends the dialog.
  script.onMessage = [](HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND) return false;
    if (HIWORD(wParam) == BN_CLICKED) Current().commands.push_back(LOWORD(wParam));
    // Because every WM_COMMAND is answered here, ScriptedProc never ends the dialog on IDOK or
    // IDCANCEL. The last step ends it with 99 instead.
    return true;
  };
  std::vector<int> seen;
  // Three steps keep the phases apart: focus is set, then the keys are pressed, then the checks
  // run, each after the previous input has been handled.
  script.steps = {[&](HWND dialog) {
                    if (c.startId != 0) {
                      SetFocus(GetDlgItem(dialog, c.startId));
                    }
                  },
                  [&](HWND) { c.keys(); },
                  [&](HWND dialog) {
                    // Releases whichever modifier a PressWith case held down, so none stays
                    // pressed into the next case.
                    platform::InjectKey(VK_SHIFT, false);
                    platform::InjectKey(VK_MENU, false);
                    if (c.focusId != 0) {
                      EXPECT_EQ(GetDlgCtrlID(GetFocus()), c.focusId);
                    }
                    if (c.checked >= 0) {
                      EXPECT_EQ(IsDlgButtonChecked(dialog, 1003), static_cast<UINT>(c.checked));
                    }
                    // Copied while the dialog is still open, to be compared once RunScripted
                    // returns.
                    seen = Current().commands;
                    EndDialog(dialog, 99);
                  }};
  RunScripted(c.dialog, script);
  EXPECT_EQ(seen, c.commands);
}

const LPCSTR kTabsName = MAKEINTRESOURCEA(602), kSampleName = MAKEINTRESOURCEA(601);

// In the mnemonic cases, Alt+E in the edit selects "&Enable Sound", which moves focus and toggles
// the box. A bare 'O' with focus on OK clicks "&Other" (1020) while focus stays on OK. In the
// edit, the same letter is only text, and the box stays unchecked.
INSTANTIATE_TEST_SUITE_P(
    Cases, Keyboard,
    ::testing::Values(
        KeyCase{"InitAnswerOneFocusesTheFirstTabStop", kTabsName, 0, [] {}, 1101, {}, -1},
        KeyCase{"TabSkipsTheHiddenControl", kTabsName, 1101, [] { Press(VK_TAB); }, 1103, {}, -1},
        KeyCase{"TabGoesRoundTheEnd", kTabsName, 1103, [] { Press(VK_TAB); }, 1101, {}, -1},
        KeyCase{"ShiftTabGoesBack", kTabsName, 1101, [] { PressWith(VK_SHIFT, VK_TAB); }, 1103, {}, -1},
        KeyCase{"EnterPressesTheDefaultButton", kSampleName, 1003, [] { Press(VK_RETURN); }, 0, {IDOK}, -1},
        KeyCase{"EnterPressesTheFocusedPushButton", kSampleName, 1020, [] { Press(VK_RETURN); }, 0, {1020}, -1},
        KeyCase{"EnterWithoutADefaultButtonIsOk", kTabsName, 1101, [] { Press(VK_RETURN); }, 0, {1101}, -1},
        KeyCase{"EnterInAnEditPressesTheDefaultButton", kSampleName, 1001, [] { Press(VK_RETURN); }, 0, {IDOK}, -1},
        KeyCase{"EscapeIsCancel", kSampleName, 1001, [] { Press(VK_ESCAPE); }, 0, {IDCANCEL}, -1},
        KeyCase{"SpaceTogglesTheCheckBox", kSampleName, 1003, [] { Press(VK_SPACE); }, 1003, {1003}, 1},
        KeyCase{"SpaceTwiceTogglesBack", kSampleName, 1003, [] { Press(VK_SPACE); Press(VK_SPACE); }, 1003,
                {1003, 1003}, 0},
        KeyCase{"SpacePressesAPushButton", kSampleName, 1020, [] { Press(VK_SPACE); }, 1020, {1020}, -1},
        KeyCase{"AltLetterActivatesTheMnemonic", kSampleName, 1001, [] { PressWith(VK_MENU, 'E'); }, 1003, {1003}, 1},
        KeyCase{"ALetterAloneIsAMnemonicOnAButton", kSampleName, IDOK, [] { Press('O'); }, IDOK, {1020}, -1},
        KeyCase{"ALetterInAnEditIsText", kSampleName, 1001, [] { Press('E'); }, 1001, {}, 0}));

// Enter in a dialog with a disabled default button does nothing.
TEST_F(Dialogs, ADisabledDefaultButtonIsNotPressed) {
  Script script;
  // The default button is disabled before any input, and focus later goes to the check box, so
  // Enter has no push button to press and no command is recorded.
  script.onInit = [](HWND dialog) { EnableWindow(GetDlgItem(dialog, IDOK), FALSE); };
  script.steps = {[](HWND dialog) { SetFocus(GetDlgItem(dialog, 1003)); },
                  [](HWND) { Press(VK_RETURN); },
                  [](HWND dialog) {
                    EXPECT_TRUE(Current().commands.empty());
                    // The run is ended with 5, which only this step can produce, so the return
                    // value shows that Enter did not close it.
                    EndDialog(dialog, 5);
                  }};
  EXPECT_EQ(RunScripted(kSampleName, script), 5);
}

TEST_F(Dialogs, InitAnswerZeroKeepsTheFocusTheProcedureChose) {
  Script script;
  script.initAnswer = FALSE;
  script.onInit = [](HWND dialog) { SetFocus(GetDlgItem(dialog, 1003)); };
  int focus = 0;
  script.steps = {[&](HWND dialog) {
    // Read in the first step, before any input can move the focus.
    focus = GetDlgCtrlID(GetFocus());
    EndDialog(dialog, 3);
  }};
  EXPECT_EQ(RunScripted(kSampleName, script), 3);
  EXPECT_EQ(focus, 1003);
}

// The password edit takes any Windows-1252 character from the space up,
// stops at its limit, and Backspace takes the last one back.
TEST_F(Dialogs, ThePasswordEditTakesAnsiTextUpToItsLimit) {
  Script script;
  std::string text;
  script.onInit = [](HWND dialog) {
    // A limit of 5 characters, set before anything is typed.
    SendDlgItemMessageA(dialog, 1001, EM_LIMITTEXT, 5, 0);
    SetFocus(GetDlgItem(dialog, 1001));
  };
  script.initAnswer = FALSE;
  script.steps = {[](HWND dialog) {
                    HWND edit = GetDlgItem(dialog, 1001);
                    // é, €, a, two control characters, b, ÿ, and c past the limit.
                    for (int c : {0xE9, 0x80, 0x61, 0x01, 0x7F, 0x62, 0xFF, 0x63}) SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(c), 0);
                    // Goes through key input rather than WM_CHAR, and is also past the limit.
                    Type("d");
                  },
                  [&](HWND dialog) {
                    char buffer[16];
                    GetDlgItemTextA(dialog, 1001, buffer, sizeof buffer);
                    text = buffer;
                    // Two Backspaces remove the last two of the five kept characters.
                    Press(VK_BACK);
                    Press(VK_BACK);
                  },
                  [&](HWND dialog) {
                    char buffer[16];
                    GetDlgItemTextA(dialog, 1001, buffer, sizeof buffer);
                    // Joins the two readings with '|', so one comparison checks both the filled
                    // and the shortened text.
                    text += std::string("|") + buffer;
                    EndDialog(dialog, 0);
                  }};
  RunScripted(kSampleName, script);
  // Five characters survive, with both control characters and both letters past the limit dropped.
  // After the Backspaces, the first three remain.
  EXPECT_EQ(text, "\xE9\x80" "ab\xFF|\xE9\x80" "a");
}

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
std::vector<UINT> ownerInput;
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Records only keyboard and mouse messages, so the test can show that no input reached the owner
  // while it was disabled.
  if ((message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)) {
    ownerInput.push_back(message);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeOwner() {
  WNDCLASSA cls{};
  cls.lpfnWndProc = OwnerProc;
  cls.lpszClassName = "DialogOwner";
  // Later calls fail, because the class is already registered. The window is still created with
  // that class.
  RegisterClassA(&cls);
  // The owner covers the screen from 0,0, so a click at 3,3 lands on it and not on the centred
  // dialog.
  HWND owner = CreateWindowExA(0, "DialogOwner", "Owner", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr,
                               nullptr, nullptr);
  // Cleared after creation, so messages from earlier tests or from creating the window are not
  // counted.
  ownerInput.clear();
  return owner;
}

TEST_F(Dialogs, TheOwnerGetsNoInputWhileTheDialogRunsAndIsActiveAfter) {
  HWND owner = MakeOwner();
  ASSERT_EQ(GetActiveWindow(), owner);
  Script script;
  script.steps = {[&](HWND dialog) {
                    // DialogBoxParamA disabled the owner for the length of the modal loop.
                    EXPECT_FALSE(IsWindowEnabled(owner));
                    EXPECT_EQ(GetActiveWindow(), dialog);
                    // A click beside the dialog, on the owner, and keys.
                    platform::InjectMouseButton(platform::MouseButton::kLeft, true, 3, 3);
                    platform::InjectMouseButton(platform::MouseButton::kLeft, false, 3, 3);
                    Press('X');
                  },
                  [](HWND) { Press(VK_RETURN); }};
  EXPECT_EQ(RunScripted(kSampleName, script, owner), IDOK);
  // Neither the click at 3,3 nor the key reached OwnerProc.
  EXPECT_TRUE(ownerInput.empty());
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetActiveWindow(), owner);
  EXPECT_EQ(GetFocus(), owner);
  DestroyWindow(owner);
}

TEST_F(Dialogs, ADialogOwnedByAnotherProgramsWindowIsAWindowOfTheScreenOverIt) {
  // Another program's window (the display settings) owns the dialog.
  HWND foreign = platform::CreateForeignWindow(RECT{100, 50, 500, 350});
  BaseUnits units = DialogFontUnits();
  Script script;
  script.steps = {[&](HWND dialog) {
    EXPECT_EQ(GetParent(dialog), foreign);
    // The template's place in the owner's client area, on the screen.
    RECT d = ScreenRect(dialog);
    // Same rounding as px in the layout test: the template's x of 20 units, added to the foreign
    // window's left edge of 100.
    EXPECT_EQ(d.left, 100 + (20 * units.x + 2) / 4);
    EXPECT_EQ(d.top, 50 + PixelsY(units, 16));
    // In front, active and with the keyboard, as a dialog of ours would be.
    HWND shown[4] = {};
    int count = platform::ListShownTopLevelWindows(shown, 4);
    ASSERT_GE(count, 1);
    // The last listed window is taken as the front one, and that must be the dialog.
    EXPECT_EQ(shown[count - 1], dialog);
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
    EXPECT_EQ(At(dialog, 2, 2), kFace);
    Press(VK_RETURN);
  }};
  EXPECT_EQ(RunScripted(MAKEINTRESOURCEA(600), script, foreign), IDOK);
  // No dialog-class window captioned "One" remains after the run.
  EXPECT_EQ(FindWindowA("#32770", "One"), nullptr);
  EXPECT_TRUE(IsWindow(foreign));
}

INT_PTR CALLBACK InnerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    // Adds 100 to the id so its result cannot be confused with the outer dialog's.
    EndDialog(dialog, 100 + LOWORD(wParam));
    return TRUE;
  }
  // TRUE for WM_INITDIALOG lets the dialog manager pick the focus. Everything else is left
  // unhandled.
  return message == WM_INITDIALOG;
}

TEST_F(Dialogs, ADialogOpensADialogAndAMessageBoxAndWorksToTheEnd) {
  HWND owner = MakeOwner();
  Script script;
  INT_PTR inner = 0;
  int box = 0;
  HWND outer = nullptr;
  script.steps = {
      [&](HWND dialog) {
        outer = dialog;
        // Blocks in the inner loop until the inner dialog ends. The outer step timer keeps firing
        // meanwhile, so the next step runs inside that loop.
        inner = DialogBoxParamA(nullptr, kTabsName, dialog, InnerProc, 0);
        EXPECT_TRUE(IsWindowEnabled(dialog));
        box = MessageBoxA(dialog, "Could not connect to this site.", "http://example.com", MB_ICONERROR);
        // The outer dialog is enabled again once the inner one is gone, before the message box
        // disables it anew.
        EXPECT_TRUE(IsWindowEnabled(dialog));
      },
      // These run inside the inner loops, in turn.
      [&](HWND) {
        EXPECT_FALSE(IsWindowEnabled(outer));
        EXPECT_FALSE(IsWindowEnabled(owner));
        // Escape cancels the inner dialog, so inner becomes 100 + IDCANCEL.
        Press(VK_ESCAPE);
      },
      [&](HWND) {
        HWND active = GetActiveWindow();
        char caption[64];
        GetWindowTextA(active, caption, sizeof caption);
        EXPECT_STREQ(caption, "http://example.com");
        EXPECT_FALSE(IsWindowEnabled(outer));
        // Enter answers the message box with IDOK, which lets the first step return.
        Press(VK_RETURN);
      },
      [&](HWND dialog) {
        EXPECT_EQ(GetActiveWindow(), dialog);
        EXPECT_TRUE(IsChild(dialog, GetFocus()));
        // Back in the outer loop: its default button ends the run with IDOK.
        Press(VK_RETURN);
      }};
  EXPECT_EQ(RunScripted(kSampleName, script, owner), IDOK);
  EXPECT_EQ(inner, 100 + IDCANCEL);
  EXPECT_EQ(box, IDOK);
  EXPECT_EQ(GetActiveWindow(), owner);
  DestroyWindow(owner);
}

TEST_F(Dialogs, TheKeyboardGoesBackToTheDialogUnderOneThatCloses) {
  struct Case {
    const char* what;
    std::function<void(HWND)> open;
    UINT closeKey;
  } cases[] = {
      {"dialog", [](HWND dialog) { DialogBoxParamA(nullptr, kTabsName, dialog, InnerProc, 0); }, VK_ESCAPE},
      {"message box", [](HWND dialog) { MessageBoxA(dialog, "Saved.", "Note", MB_OK); }, VK_RETURN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND owner = MakeOwner();
    // Before any dialog, the keyboard root is the active owner.
    EXPECT_EQ(platform::DisplayKeyboardRoot(), owner);
    HWND outer = nullptr;
    Script script;
    script.steps = {[&](HWND dialog) {
                      outer = dialog;
                      EXPECT_EQ(platform::DisplayKeyboardRoot(), dialog);
                      c.open(dialog);
                      // Checked after c.open returns, when the inner window has closed.
                      EXPECT_EQ(platform::DisplayKeyboardRoot(), dialog);
                    },
                    // Inside the inner loop.
                    [&](HWND) {
                      EXPECT_NE(GetActiveWindow(), outer);
                      // While the inner window runs, the keyboard root follows it as the active
                      // window.
                      EXPECT_EQ(platform::DisplayKeyboardRoot(), GetActiveWindow());
                      Press(c.closeKey);
                    },
                    [](HWND dialog) {
                      EXPECT_EQ(platform::DisplayKeyboardRoot(), dialog);
                      Press(VK_ESCAPE);
                    }};
    EXPECT_EQ(RunScripted(kSampleName, script, owner), IDCANCEL);
    EXPECT_EQ(platform::DisplayKeyboardRoot(), owner);
    DestroyWindow(owner);
    // Once the owner is destroyed, no window holds the keyboard.
    EXPECT_EQ(platform::DisplayKeyboardRoot(), nullptr);
  }
}

INT_PTR CALLBACK EndAtInitProc(HWND dialog, UINT message, WPARAM, LPARAM) {
  // Ends the dialog during WM_INITDIALOG, before the modal loop can handle any input.
  if (message == WM_INITDIALOG) EndDialog(dialog, 42);
  return message == WM_INITDIALOG;
}

TEST_F(Dialogs, EndDialogFromInitEndsTheRunAtOnce) {
  HWND owner = MakeOwner();
  EXPECT_EQ(DialogBoxParamA(nullptr, kSampleName, owner, EndAtInitProc, 0), 42);
  EXPECT_EQ(FindWindowA("#32770", "Sample"), nullptr);
  // The owner is re-enabled, though the loop never ran.
  EXPECT_TRUE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

TEST_F(Dialogs, ATemplateThatCannotBeMadeGivesMinusOneAndLeavesNothing) {
  WNDCLASSA cls{};
  cls.lpfnWndProc = ProbeProc;
  cls.lpszClassName = "DialogProbe";
  RegisterClassA(&cls);
  HWND owner = MakeOwner();
  // The counters are global, so they are reset before the failing creation is counted.
  probesMade = probesGone = 0;
  // Building fails at the second control, whose class does not exist, so the run gives -1.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(603), owner, EndAtInitProc, 0), -1);
  EXPECT_EQ(probesMade, 1);
  EXPECT_EQ(probesGone, 1);
  EXPECT_EQ(FindWindowA("#32770", "Broken"), nullptr);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // No such template at all.
  EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(699), owner, EndAtInitProc, 0), -1);
  DestroyWindow(owner);
}

TEST_F(Dialogs, ACloseRequestIsCancelWithOrWithoutACloseBox) {
  for (LPCSTR name : {kSampleName, static_cast<LPCSTR>(MAKEINTRESOURCEA(604))}) {
    Script script;
    // Only the WM_COMMAND case of ScriptedProc ends a run with IDCANCEL. With a single step, any
    // other outcome leaves the dialog open until the next tick ends it with -2.
    script.steps = {[](HWND dialog) { PostMessageA(dialog, WM_CLOSE, 0, 0); }};
    EXPECT_EQ(RunScripted(name, script), IDCANCEL);
  }
}

TEST_F(Dialogs, MessageBoxesAnswerWithTheirButtons) {
  struct Case { UINT type; std::function<void()> keys; int answer; } cases[] = {
      {MB_OK | MB_ICONINFORMATION, [] { Press(VK_RETURN); }, IDOK},
      {MB_OK, [] { Press(VK_ESCAPE); }, IDOK},
      {MB_OKCANCEL | MB_ICONWARNING, [] { Press(VK_ESCAPE); }, IDCANCEL},
      {MB_OKCANCEL, [] { Press(VK_TAB); Press(VK_RETURN); }, IDCANCEL},
      {MB_YESNO, [] { Press(VK_RETURN); }, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, [] { Press(VK_RETURN); }, IDNO},
      {MB_YESNO, [] { Press('N'); }, IDNO},
      {MB_YESNO, [] { Press(VK_ESCAPE); PostMessageA(GetActiveWindow(), WM_CLOSE, 0, 0); }, IDNO},
  };
  for (const Case& c : cases) {
    // Tags any failure with the message box type, which tells the cases apart.
    SCOPED_TRACE(c.type);
    Script script;
    int answer = 0;
    // Blocks in the message box's loop, so the keys step runs inside it. The last step runs after
    // the box has answered and ends the outer dialog.
    script.steps = {[&](HWND dialog) { answer = MessageBoxA(dialog, "Text", "Caption", c.type); },
                    [&](HWND) { c.keys(); },
                    [](HWND dialog) { EndDialog(dialog, 0); }};
    RunScripted(kSampleName, script);
    EXPECT_EQ(answer, c.answer);
  }
}

}  // namespace
