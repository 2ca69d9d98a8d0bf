// The multi-line read-only edit of the information dialogs: a long text with
// blank lines shows whole, scrolls by keys, wheel and scroll bar, and typing
// changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "user/dialogs/dialog_driver.h"

namespace {

using namespace dialogtest;

const DIALOG_CONTROL kControls[] = {
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 153, 187, 50, 14},
    {"EDIT", "", 1007, ES_MULTILINE | ES_READONLY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 11, 10, 334, 166},
    {"EDIT", "", 1008, ES_MULTILINE | ES_READONLY, 11, 180, 100, 30},
};
const DialogResource kDialog(700, {"Warranty", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                                   0, 0, 357, 220, "MS Sans Serif", 8},
                             kControls);

// About 2 KB: headings and paragraphs in capitals, a blank line between each.
std::string LongText() {
  std::string text;
  for (int part = 1; text.size() < 2000; ++part) {
    text += "HEADING " + std::to_string(part) + "\r\n\r\n";
    for (int sentence = 0; sentence < 4; ++sentence)
      text += "THE AUTHOR OF THIS SCREEN SAVER IS RESPONSIBLE FOR ITS CONTENTS AND NOTHING ELSE. ";
    text += "\r\n\r\n";
  }
  return text;
}

int First(HWND edit) { return static_cast<int>(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0)); }
int Lines(HWND edit) { return static_cast<int>(SendMessageA(edit, EM_GETLINECOUNT, 0, 0)); }

// Whether a band of pixel rows of a window holds any dark (text) pixel.
bool Inked(HWND window, int top, int bottom) {
  RECT r;
  GetWindowRect(window, &r);
  for (LONG y = r.top + top; y < r.top + bottom; ++y)
    for (LONG x = r.left + 4; x < r.right - 20; ++x)
      if ((platform::ScreenPixel(x, y) & 0xFF) < 0x60) return true;
  return false;
}

TEST(MultiLineEdit, ALongTextShowsWholeScrollsAndCannotBeChanged) {
  UseVirtualClock();
  const std::string text = LongText();
  Script script;
  int visible = 0;
  script.onInit = [&](HWND dialog) {
    SetDlgItemTextA(dialog, 1007, text.c_str());
    SetDlgItemTextA(dialog, 1008, "A\r\n\r\nB");
    SetFocus(GetDlgItem(dialog, 1007));
  };
  script.initAnswer = FALSE;
  script.steps = {
      [&](HWND dialog) {
        HWND edit = GetDlgItem(dialog, 1007);
        std::string back(text.size() + 10, '\0');
        back.resize(GetWindowTextA(edit, back.data(), static_cast<int>(back.size())));
        EXPECT_EQ(back, text);
        EXPECT_EQ(First(edit), 0);
        // The short text: three lines, the middle one blank.
        HWND small = GetDlgItem(dialog, 1008);
        EXPECT_EQ(Lines(small), 3);
        EXPECT_TRUE(Inked(small, 1, 14));
        EXPECT_FALSE(Inked(small, 14, 27));
        EXPECT_TRUE(Inked(small, 27, 40));
        Type("x");
        Press(VK_BACK);
        Press(VK_END);
      },
      [&](HWND dialog) {
        HWND edit = GetDlgItem(dialog, 1007);
        EXPECT_EQ(GetWindowTextLengthA(edit), static_cast<int>(text.size()));
        // At the end: the last line is the last one in view.
        int lines = Lines(edit);
        ASSERT_GT(lines, 20);
        visible = lines - First(edit);
        EXPECT_GT(visible, 5);
        EXPECT_LT(visible, lines);
        // Down once more changes nothing.
        Press(VK_DOWN);
      },
      [&](HWND dialog) {
        HWND edit = GetDlgItem(dialog, 1007);
        EXPECT_EQ(First(edit), Lines(edit) - visible);
        Press(VK_HOME);
      },
      [&](HWND dialog) {
        HWND edit = GetDlgItem(dialog, 1007);
        EXPECT_EQ(First(edit), 0);
        platform::InjectMouseWheel(-120);
      },
      [&](HWND dialog) {
        HWND edit = GetDlgItem(dialog, 1007);
        EXPECT_EQ(First(edit), 3);
        Press(VK_NEXT);
      },
      [&](HWND dialog) {
        HWND edit = GetDlgItem(dialog, 1007);
        EXPECT_EQ(First(edit), 3 + visible - 1);
        // The scroll bar's up arrow, at the top right inside the border.
        RECT r;
        GetWindowRect(edit, &r);
        platform::InjectMouseButton(platform::MouseButton::kLeft, true, r.right - 8, r.top + 8);
        platform::InjectMouseButton(platform::MouseButton::kLeft, false, r.right - 8, r.top + 8);
      },
      [&](HWND dialog) {
        HWND edit = GetDlgItem(dialog, 1007);
        EXPECT_EQ(First(edit), 3 + visible - 2);
        // The track just above the down arrow: a page down.
        RECT r;
        GetWindowRect(edit, &r);
        platform::InjectMouseButton(platform::MouseButton::kLeft, true, r.right - 8, r.bottom - 22);
        platform::InjectMouseButton(platform::MouseButton::kLeft, false, r.right - 8, r.bottom - 22);
      },
      [&](HWND dialog) {
        HWND edit = GetDlgItem(dialog, 1007);
        EXPECT_EQ(First(edit), std::min(Lines(edit) - visible, 3 + 2 * visible - 3));
        Press(VK_RETURN);  // the default button: the edit takes no Enter
      }};
  EXPECT_EQ(RunScripted(MAKEINTRESOURCEA(700), script), IDOK);
}

// The pixels of a window as the screen shows it.
std::vector<uint32_t> Shown(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  std::vector<uint32_t> out;
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x) out.push_back(platform::ScreenPixel(x, y));
  return out;
}

// A UTF-8 text wraps by characters, and shows line for line and pixel for
// pixel as the same text in Windows-1252 bytes.
TEST(MultiLineEdit, Utf8TextShowsAsItsWindows1252Twin) {
  UseVirtualClock();
  std::string utf8;
  for (int i = 0; i < 8; ++i)
    utf8 += "L'\xC3\xA9t\xC3\xA9 \xC3\xA0 la mer, o\xC3\xB9 les go\xC3\xA9lands crient \xE2\x80\x94 tr\xC3\xA8s "
            "agr\xC3\xA9" "able \xE2\x82\xAC. ";
  std::string ansi;
  for (char32_t c : platform::DecodeText(utf8)) {
    unsigned char byte = 0;
    ASSERT_TRUE(platform::UnicodeToWindows1252(c, &byte));
    ansi += static_cast<char>(byte);
  }
  Script script;
  std::vector<uint32_t> asUtf8;
  int utf8Lines = 0;
  script.onInit = [&](HWND dialog) { SetDlgItemTextA(dialog, 1007, utf8.c_str()); };
  script.steps = {
      [&](HWND dialog) {
        HWND edit = GetDlgItem(dialog, 1007);
        asUtf8 = Shown(edit);
        utf8Lines = Lines(edit);
        SetDlgItemTextA(dialog, 1007, ansi.c_str());
      },
      [&](HWND dialog) {
        HWND edit = GetDlgItem(dialog, 1007);
        EXPECT_GT(utf8Lines, 3);
        EXPECT_EQ(Lines(edit), utf8Lines);
        EXPECT_TRUE(Shown(edit) == asUtf8) << "the UTF-8 text shows unlike its 1252 twin";
        Press(VK_RETURN);
      }};
  EXPECT_EQ(RunScripted(MAKEINTRESOURCEA(700), script), IDOK);
}

}  // namespace
