// The settings dialog as a person meets it: this test program is the saver
// (its package lies in a private data root under the program's own name),
// the settings file is a private one, and the dialog runs modally while a
// stepping window owned by the test types and clicks, one step a tick.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/saver_host.h"
#include "settings/settings_dialogs.h"
#include "tests/support/scratch_folder.h"
#include "user/dialogs/dialog_driver.h"

namespace settingstest {

// A step sees the dialog the test started (the settings dialog, or an
// information dialog run on its own).
using Step = std::function<void(HWND dialog)>;

class SettingsFixture : public ::testing::Test {
 protected:
  void SetUp() override;

  // The saver name the program's module name gives (the package's file name).
  static std::string ModuleSaverName();
  // Writes this program's package with `name` and `description`, and the
  // song files `songs` beside it.
  void WritePackage(const std::string& name, const std::string& description,
                    const std::vector<std::string>& songs = {"juk00001.wav"});
  // Runs dialog `id` with `procedure`, owned by the stepping window; a
  // dialog still open after the last step is ended with -2 (a failure).
  INT_PTR Run(WORD id, DLGPROC procedure, std::vector<Step> steps);
  INT_PTR RunSettings(std::vector<Step> steps) { return Run(kSettingsDialogId, ScreenSaverConfigureDialog, steps); }

  // "Sound" of `saverName` as the engine reads it: the value, or -1 when
  // there is none. And a value written as a person's earlier choice.
  static long long StoredSound(const std::string& saverName);
  static void StoreSound(const std::string& saverName, DWORD value);
  std::string SettingsFile() const { return scratch.Host("config/user.reg"); }

  // A stand-in for the desktop's opener, first on PATH: it records its
  // arguments, one a line, and ends with `status`. Opened() reads them.
  void UseOpener(int status);
  std::string Opened() const { return ReadHostFile(scratch.Host("opened")); }

  ScratchFolder scratch;
};

// Pixels of a window's client area, relative to its top-left corner
// (0x00RRGGBB), as the screen shows them.
uint32_t PixelOf(HWND window, int x, int y);
// The client area.
RECT WholeOf(HWND window);
// The box around every pixel within `within` that is not the button face;
// empty (left >= right) when it is all face.
RECT InkBox(HWND window, const RECT& within);
// Pixels within `within` that are nearly black.
int CountDark(HWND window, const RECT& within);
// The extent of `text` in `font` (null: a device context's default font).
SIZE TextExtent(HFONT font, const std::string& text);

// The window the modal loop of a nested dialog or message box made.
HWND ActiveWindow();
std::string TextOf(HWND window);
// Writes a PNG of a dialog for a person to look at, into the folder
// $GLIMMER_TEST_PICTURES names (nothing without it).
void Keep(HWND dialog, const char* name);
// The child windows that show in `window` (found where they show).
std::vector<HWND> ChildrenOf(HWND window);
// The text of a message box: its static that is not empty.
std::string MessageText(HWND box);
// Whether a message box shows the error icon.
bool ShowsErrorIcon(HWND box);

}  // namespace settingstest
