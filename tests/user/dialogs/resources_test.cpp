// Declared resources: finding, loading and sizing them, strings, icons, and
// that each module sees only its own.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/modules.h"
#include "win32.h"

namespace {

const char kText[] = "FIRST LINE\r\n\r\nTHIRD LINE";  // the declared size leaves out the zero
const char kShortText[] = "ABCDEFGH";                 // only 4 of these bytes are the resource

const DIALOG_CONTROL kControls[] = {
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 10, 50, 14},
};
const DialogResource kDialog(300, {"Probe", WS_POPUP | WS_CAPTION | DS_SETFONT, 0, 0, 80, 40, "MS Sans Serif", 8},
                             kControls);
const StringResource kCaption(20, "%s Screen Saver");
const RawResource kTextResource(100, "TEXT", kText, sizeof kText - 1);
const RawResource kCut("CUT", "TEXT", kShortText, 4);
const uint32_t kPixels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00000000};
const IconResource kIcon("SSAVERICON", 2, 2, kPixels);
const IconResource kNumberedIcon(7, 2, 2, kPixels);

// A layer module's own resources.
const StringResource kModuleString(20, "module text", "RESPROBE.DLL");

HMODULE Program() { return GetModuleHandleA(nullptr); }

// Each case names resource 100 or "CUT" another way. The number can be wrapped with
// MAKEINTRESOURCEA or written as the string "#100", and the type or name can differ in case. All
// must find the same declared bytes.
TEST(Resources, RawTextLoadsWithItsExactSizeAndEndsWithAZero) {
  struct Case { LPCSTR name; LPCSTR type; std::string bytes; } cases[] = {
      {MAKEINTRESOURCEA(100), "TEXT", std::string(kText, sizeof kText - 1)},
      {MAKEINTRESOURCEA(100), "text", std::string(kText, sizeof kText - 1)},  // types ignore case
      {"#100", "TEXT", std::string(kText, sizeof kText - 1)},
      {"CUT", "TEXT", "ABCD"},
      {"cut", "TEXT", "ABCD"},
  };
  for (const Case& c : cases) {
    // Failures inside the loop are labelled with the expected bytes, so a failing case can be told
    // apart from the others.
    SCOPED_TRACE(c.bytes);
    HRSRC found = FindResourceA(Program(), c.name, c.type);
    ASSERT_NE(found, nullptr);
    // SizeofResource reports the declared size, not the source array's size. For resource 100 that
    // is 24: the two ten-character lines plus "\r\n\r\n", with the array's terminating zero left
    // out.
    EXPECT_EQ(SizeofResource(Program(), found), c.bytes.size());
    HGLOBAL loaded = LoadResource(Program(), found);
    ASSERT_NE(loaded, nullptr);
    const char* data = static_cast<const char*>(LockResource(loaded));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(data, c.bytes.size()), c.bytes);
    // Used as a string, the text ends where the resource ends.
    EXPECT_EQ(std::strlen(data), c.bytes.size());
    FreeResource(loaded);
  }
}

TEST(Resources, WhatIsNotDeclaredIsNotFound) {
  // Each case changes one part of a declared lookup: an undeclared number (101), a wrong type,
  // resource 100 asked for as a dialog, an undeclared name, or a module handle nothing was loaded
  // at.
  struct Case { HMODULE module; LPCSTR name; LPCSTR type; } cases[] = {
      {Program(), MAKEINTRESOURCEA(101), "TEXT"},
      {Program(), MAKEINTRESOURCEA(100), "DATA"},
      {Program(), MAKEINTRESOURCEA(100), RT_DIALOG},
      {Program(), "MISSING", "TEXT"},
      {reinterpret_cast<HMODULE>(0x4321), MAKEINTRESOURCEA(100), "TEXT"},  // no such module
  };
  for (const Case& c : cases) EXPECT_EQ(FindResourceA(c.module, c.name, c.type), nullptr);
  // A handle that FindResourceA never returned loads nothing. A null handle has size zero.
  EXPECT_EQ(LoadResource(Program(), reinterpret_cast<HRSRC>(0x1234)), nullptr);
  EXPECT_EQ(SizeofResource(Program(), nullptr), 0u);
  static const char notOurs[] = "x";
  // LockResource only accepts what LoadResource returned, so a pointer to any other memory gives
  // null.
  EXPECT_EQ(LockResource(const_cast<char*>(notOurs)), nullptr);
}

TEST(Resources, DialogTemplatesAndIconGroupsAreFound) {
  HRSRC dialog = FindResourceA(Program(), MAKEINTRESOURCEA(300), RT_DIALOG);
  ASSERT_NE(dialog, nullptr);
  // The locked dialog resource is read as a DIALOG_TEMPLATE whose fields come from kDialog's
  // constructor, for example the caption "Probe" and the width 80.
  auto* shape = static_cast<const DIALOG_TEMPLATE*>(LockResource(LoadResource(Program(), dialog)));
  ASSERT_NE(shape, nullptr);
  EXPECT_STREQ(shape->caption, "Probe");
  EXPECT_EQ(shape->cx, 80);
  EXPECT_NE(FindResourceA(Program(), "SSAVERICON", RT_GROUP_ICON), nullptr);
  // A null module is the program's own.
  EXPECT_NE(FindResourceA(nullptr, "ssavericon", RT_GROUP_ICON), nullptr);
}

TEST(Resources, LoadStringCopiesCutsAndTerminates) {
  char buffer[64];
  // The count returned leaves out the terminator: "%s Screen Saver" is 15 characters.
  EXPECT_EQ(LoadStringA(Program(), 20, buffer, sizeof buffer), 15);
  EXPECT_STREQ(buffer, "%s Screen Saver");
  char small[5] = "zzzz";
  // A 5-byte buffer takes 4 characters plus the zero, so the string is cut to "%s S" and the call
  // returns 4.
  EXPECT_EQ(LoadStringA(Program(), 20, small, sizeof small), 4);
  EXPECT_STREQ(small, "%s S");
  std::strcpy(buffer, "old");
  // An undeclared string id returns 0 and still writes an empty string over the buffer's old
  // contents.
  EXPECT_EQ(LoadStringA(Program(), 21, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(LoadStringA(Program(), 20, nullptr, 10), 0);
}

TEST(Resources, IconsLoadByNameNumberAndStockNumber) {
  // Icons are looked up by the name given to IconResource, ignoring case.
  HICON named = LoadIconA(Program(), "SSAVERICON");
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(LoadIconA(Program(), "ssaverIcon"), named);  // the same icon, the same handle
  HICON numbered = LoadIconA(Program(), MAKEINTRESOURCEA(7));
  ASSERT_NE(numbered, nullptr);
  // kNumberedIcon shares its pixels with kIcon but is a separate resource, so it gets its own
  // handle.
  EXPECT_NE(numbered, named);
  EXPECT_EQ(LoadIconA(Program(), "NOICON"), nullptr);
  // With a null module only stock icons load, and loading the same stock icon twice gives one
  // handle.
  HICON application = LoadIconA(nullptr, IDI_APPLICATION);
  EXPECT_NE(application, nullptr);
  EXPECT_EQ(LoadIconA(nullptr, IDI_APPLICATION), application);
  EXPECT_EQ(LoadIconA(nullptr, "SSAVERICON"), nullptr);  // no module: stock icons only
  EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
  // IDC_ARROW is found as a stock cursor with a null module but not among the program's resources.
  EXPECT_EQ(LoadCursorA(Program(), IDC_ARROW), nullptr);
}

TEST(Resources, DrawIconBlendsItsPixels) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  // The header describes a 4 x 4 bitmap at 32 bits per pixel. The negative height makes the rows
  // top-down, so y = 0 is the first row in memory.
  info.bmiHeader = BITMAPINFOHEADER{40, 4, -4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 4, 4};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  // The white fill is what shows through wherever the icon is transparent and around it.
  FillRect(dc, &all, white);
  // Drawn at (1, 1), the 2 x 2 icon covers (1, 1) to (2, 2), and its pixels map in row order.
  // kPixels[0] is red at (1, 1), kPixels[1] is green at (2, 1), kPixels[2] is blue at (1, 2), and
  // kPixels[3], which has zero alpha, leaves (2, 2) white.
  ASSERT_TRUE(DrawIcon(dc, 1, 1, LoadIconA(Program(), "SSAVERICON")));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 2, 1), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 1, 2), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 255, 255));  // transparent
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  // A handle that LoadIconA never gave out draws nothing and returns false.
  EXPECT_FALSE(DrawIcon(dc, 0, 0, reinterpret_cast<HICON>(0x77)));
  // The original bitmap is selected back in before the DIB section is deleted, so the object is
  // not deleted while it is still selected into the DC.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteObject(white);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

TEST(Resources, EachModuleSeesItsOwn) {
  // The layer module needs only one export; kModuleString carries "RESPROBE.DLL" as its module, so
  // it belongs to that module alone.
  static const platform::ModuleExport kNone[] = {{"Nothing", nullptr}};
  platform::RegisterLayerModule("RESPROBE.DLL", kNone, 1);
  char buffer[32];
  // With a null module, string 20 is still the program's own, 15 characters long.
  EXPECT_EQ(LoadStringA(nullptr, 20, buffer, sizeof buffer), 15);
  // The registered name is found from "resprobe", without the ".DLL" extension and in lower case.
  HMODULE module = LoadLibraryA("resprobe");
  ASSERT_NE(module, nullptr);
  // The module's own string 20, "module text", is 11 characters, so the program's string with the
  // same id is hidden.
  EXPECT_EQ(LoadStringA(module, 20, buffer, sizeof buffer), 11);
  EXPECT_STREQ(buffer, "module text");
  // The program's TEXT resource 100 cannot be reached through the module handle.
  EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(100), "TEXT"), nullptr);
  FreeLibrary(module);
  // Unloaded, the handle names no module.
  EXPECT_EQ(LoadStringA(module, 20, buffer, sizeof buffer), 0);
}

}  // namespace
