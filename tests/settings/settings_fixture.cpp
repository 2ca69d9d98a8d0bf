/*
 * Gives the settings tests a private world and a way to drive modal dialogs. SetUp points the
 * Windows folder, the settings file and the runtime folder into the scratch folder. Run opens a
 * dialog owned by a hidden stepping window, whose timer runs one Step on each tick through the
 * file-level stepper state. The pixel, text and child helpers read what the open dialog shows, and
 * the registry helpers read or seed the "Sound" value that the dialog stores.
 */
#include "settings/settings_fixture.h"

#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/snapshot.h"
#include "platform/testing.h"
#include "tools/glimmerkit/package_writer.h"

namespace settingstest {
namespace {

constexpr UINT_PTR kStepTimer = 0x5152;
constexpr UINT kStepMs = 10;

// Shared between Run and StepperProc, because the window procedure has no other way to reach the
// test; Run resets it before each dialog.
struct Stepper {
  std::vector<Step> steps;
  size_t next = 0;
  HWND dialog = nullptr;
};
Stepper stepper;

// Each 10 ms tick runs the next step. With three steps, ticks one to three run them; if the dialog
// is still open on the fourth tick, that tick records a failure and ends the dialog with -2.
LRESULT CALLBACK StepperProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kStepTimer) {
    // The first tick finds the dialog the run made: the active window then.
    if (stepper.dialog == nullptr) stepper.dialog = GetActiveWindow();
    if (stepper.next < stepper.steps.size()) {
      Step step = stepper.steps[stepper.next++];
      step(stepper.dialog);
    } else {
      ADD_FAILURE() << "the dialog is still open after the last step";
      EndDialog(stepper.dialog, -2);
      KillTimer(window, kStepTimer);
    }
    return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void SettingsFixture::SetUp() {
  dialogtest::UseVirtualClock();
  // Both variables must be set before any dialog code reads the Windows folder or the settings
  // file, so this happens in SetUp rather than in each test.
  setenv("GLIMMER_WINDOWS_DIR", scratch.Host("root").c_str(), 1);
  setenv("GLIMMER_REGISTRY", SettingsFile().c_str(), 1);
  scratch.MakeFolder("runtime");
  setenv("XDG_RUNTIME_DIR", scratch.Host("runtime").c_str(), 1);
}

// Strips the folder and the last extension from the module path: "C:\x\settings_test.exe" gives
// "settings_test". A name with no dot is returned whole.
std::string SettingsFixture::ModuleSaverName() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, sizeof path);
  std::string name = std::strrchr(path, '\\') != nullptr ? std::strrchr(path, '\\') + 1 : path;
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

void SettingsFixture::WritePackage(const std::string& name, const std::string& description,
                                   const std::vector<std::string>& songs) {
  std::string folder = "root/vantrel/ssavers/" + ModuleSaverName();
  // Folders are made parent first, ending with the saver's own folder.
  for (std::string made : {"root", "root/vantrel", "root/vantrel/ssavers", folder.c_str()}) scratch.MakeFolder(made);
  PackageContents contents;
  contents.banner = "banner";
  contents.name = name;
  contents.description = description;
  std::vector<uint8_t> bytes = ::WritePackage(contents);
  // The package is named after the module, so the dialog running in this program finds it as its
  // own.
  scratch.Write(folder + "/" + ModuleSaverName() + ".DAT", std::string(bytes.begin(), bytes.end()));
  for (const std::string& song : songs) scratch.Write(folder + "/" + song, "not played here");
}

INT_PTR SettingsFixture::Run(WORD id, DLGPROC procedure, std::vector<Step> steps) {
  WNDCLASSA cls{};
  cls.lpfnWndProc = StepperProc;
  cls.lpszClassName = "SettingsStepper";
  RegisterClassA(&cls);
  HWND owner = CreateWindowExA(0, "SettingsStepper", "stepper", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr,
                               nullptr, nullptr, nullptr);
  // Reset before the timer starts, so the first tick sees step zero and no dialog yet.
  stepper = Stepper{std::move(steps), 0, nullptr};
  SetTimer(owner, kStepTimer, kStepMs, nullptr);
  // The dialog's modal loop dispatches the owner's WM_TIMER messages to StepperProc, which is how
  // the steps run while this call blocks.
  INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), owner, procedure, 0);
  // Stops the timer when a step ended the dialog before the steps ran out.
  KillTimer(owner, kStepTimer);
  DestroyWindow(owner);
  return result;
}

void SettingsFixture::UseOpener(int status) {
  scratch.MakeFolder("bin");
  // Removes the earlier record, so Opened() shows only what this opener wrote.
  unlink(scratch.Host("opened").c_str());
  std::string script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + scratch.Host("opened") + "'\nexit " +
                       std::to_string(status) + "\n";
  scratch.Write("bin/xdg-open", script);
  chmod(scratch.Host("bin/xdg-open").c_str(), 0755);
  // PATH is captured once, on the first call, so repeated calls prepend the bin folder to the same
  // original PATH rather than stacking copies of it.
  static const std::string original = getenv("PATH") != nullptr ? getenv("PATH") : "";
  setenv("PATH", (scratch.Host("bin") + ":" + original).c_str(), 1);
}

long long SettingsFixture::StoredSound(const std::string& saverName) {
  std::string path = "Software\\Vantrel\\Made with Glimmerkit\\" + saverName;
  HKEY key;
  // A missing key and a failed read both give -1. A value longer than four bytes cannot be read
  // into `value`.
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
  DWORD value = 0, size = 4;
  LONG status = RegQueryValueExA(key, "Sound", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? static_cast<long long>(value) : -1;
}

void SettingsFixture::StoreSound(const std::string& saverName, DWORD value) {
  std::string path = "Software\\Vantrel\\Made with Glimmerkit\\" + saverName;
  HKEY key;
  // ASSERT_EQ returns from this void function on failure, so nothing is written to an unopened
  // key.
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, "Sound", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4);
  RegCloseKey(key);
}

uint32_t PixelOf(HWND window, int x, int y) {
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  return platform::ScreenPixel(origin.x + x, origin.y + y);
}

RECT WholeOf(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  return r;
}

RECT InkBox(HWND window, const RECT& within) {
  // Starts inverted (left at the right edge, top at the bottom edge), so a region with no ink
  // returns a box with left >= right.
  RECT box{within.right, within.bottom, within.left, within.top};
  DWORD face = GetSysColor(COLOR_BTNFACE);
  uint32_t faceRgb = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
  for (LONG y = within.top; y < within.bottom; ++y)
    for (LONG x = within.left; x < within.right; ++x)
      if (PixelOf(window, x, y) != faceRgb) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
  return box;
}

int CountDark(HWND window, const RECT& within) {
  int dark = 0;
  for (LONG y = within.top; y < within.bottom; ++y)
    for (LONG x = within.left; x < within.right; ++x) {
      uint32_t p = PixelOf(window, x, y);
      // A pixel is dark when its three channels sum to less than 192. 0x303030 sums to 144 and
      // counts; 0x404040 sums to 192 and does not.
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 64) ++dark;
    }
  return dark;
}

SIZE TextExtent(HFONT font, const std::string& text) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  SIZE size{};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  // The old font is put back before the DC is deleted.
  if (old != nullptr) SelectObject(dc, old);
  DeleteDC(dc);
  return size;
}

HWND ActiveWindow() { return GetActiveWindow(); }

std::string TextOf(HWND window) {
  char text[1024] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

void Keep(HWND dialog, const char* name) {
  const char* folder = getenv("GLIMMER_TEST_PICTURES");
  if (folder == nullptr) return;
  platform::WriteSnapshotPng((std::string(folder) + "/" + name + ".png").c_str(), dialog);
}

std::vector<HWND> ChildrenOf(HWND window) {
  std::vector<HWND> children;
  RECT r;
  GetWindowRect(window, &r);
  // Samples every second screen pixel of the window, so a child narrower than two pixels can be
  // missed. Children are listed in the order first seen, row by row from the top.
  for (LONG y = r.top; y < r.bottom; y += 2) {
    for (LONG x = r.left; x < r.right; x += 2) {
      HWND at = WindowFromPoint({x, y});
      if (at != window && at != nullptr && GetParent(at) == window &&
          std::find(children.begin(), children.end(), at) == children.end()) {
        children.push_back(at);
      }
    }
  }
  return children;
}

std::string MessageText(HWND box) {
  for (HWND child : ChildrenOf(box)) {
    char cls[32] = {};
    GetClassNameA(child, cls, sizeof cls);
    // Returns the first non-empty STATIC in ChildrenOf order, which is the topmost one.
    if (strcasecmp(cls, "STATIC") == 0 && !TextOf(child).empty()) return TextOf(child);
  }
  return "";
}

bool ShowsErrorIcon(HWND box) {
  // The system error icon is one shared handle, so a direct handle comparison identifies it.
  HICON error = LoadIconA(nullptr, IDI_HAND);
  for (HWND child : ChildrenOf(box)) {
    if (reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0)) == error) return true;
  }
  return false;
}

}  // namespace settingstest
