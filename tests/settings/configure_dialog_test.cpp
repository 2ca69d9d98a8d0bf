// The settings dialog on the headless screen: what it shows with and without
// a package, what it stores in the real settings file, and the web button.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "settings/settings_fixture.h"

namespace settingstest {
namespace {

using dialogtest::Click;
using dialogtest::Press;

class ConfigureDialog : public SettingsFixture {
 protected:
  // The dialog's font, which its controls use.
  static HFONT DialogFont(HWND dialog) { return reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)); }
};

// The check mark's ink: dark pixels in the square at the box's left.
int CheckInk(HWND dialog) {
  HWND box = GetDlgItem(dialog, kSoundCheckId);
  RECT r = WholeOf(box);
  int side = r.bottom - r.top;
  return CountDark(box, {2, 2, side - 2, side - 2});
}

TEST_F(ConfigureDialog, ShowsTheSaverFromItsPackage) {
  const std::string description = "Waves on the shore at dawn.\r\nA second line of the description.";
  WritePackage("Beach & Sun", description);
  int checkedInk = -1, uncheckedInk = -1;
  EXPECT_EQ(RunSettings({[&](HWND dialog) {
              Keep(dialog, "settings-with-package");
              EXPECT_EQ(TextOf(dialog), "Beach & Sun Screen Saver");
              HWND name = GetDlgItem(dialog, kSaverNameId);
              EXPECT_EQ(TextOf(name), "Beach & Sun");
              // The "&" is drawn: the ink is as wide as the text with it,
              // not as the text with its underlined blank.
              // Between the two icons, which overlap the static's ends.
              RECT icons{49 - 11, 0, 213 - 11, 8};
              MapDialogRect(dialog, &icons);
              RECT ink = InkBox(name, {icons.left, 0, icons.right, WholeOf(name).bottom});
              int width = ink.right - ink.left;
              EXPECT_NEAR(width, TextExtent(DialogFont(dialog), "Beach & Sun").cx, 2);
              EXPECT_GT(std::abs(width - TextExtent(DialogFont(dialog), "Beach  Sun").cx), 3);

              HWND edit = GetDlgItem(dialog, kDescriptionId);
              char text[256];
              GetWindowTextA(edit, text, sizeof text);
              EXPECT_EQ(std::string(text), description);
              RECT inside = WholeOf(edit);
              EXPECT_GT(CountDark(edit, inside), 50);  // both lines are drawn

              // The notice: centred on the first line of the dialog's face,
              // in the device context's default font.
              RECT client = WholeOf(dialog);
              RECT top = InkBox(dialog, {0, 0, client.right, 14});
              SIZE notice = TextExtent(nullptr, "Made with Glimmerkit. Copyright (c) 2026 Vantrel.");
              EXPECT_NEAR(top.right - top.left, notice.cx, 3);
              EXPECT_NEAR(top.left, client.right - top.right, 2);
              EXPECT_LT(top.top, 4);

              EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kSoundCheckId)));
              EXPECT_EQ(IsDlgButtonChecked(dialog, kSoundCheckId), BST_CHECKED);
              checkedInk = CheckInk(dialog);
              EXPECT_EQ(TextOf(GetDlgItem(dialog, kWebButtonId)), kWebButtonText);
              Click(GetDlgItem(dialog, kSoundCheckId));
            },
            [&](HWND dialog) {
              Keep(dialog, "settings-unchecked");
              EXPECT_EQ(IsDlgButtonChecked(dialog, kSoundCheckId), BST_UNCHECKED);
              uncheckedInk = CheckInk(dialog);
              Press(VK_ESCAPE);
            }}),
            IDCANCEL);
  EXPECT_GT(checkedInk, uncheckedInk + 6);
}

TEST_F(ConfigureDialog, WithoutAPackageShowsWhereItLookedAndStoresNothing) {
  std::string address;
  EXPECT_EQ(RunSettings({[&](HWND dialog) {
              Keep(dialog, "settings-no-package");
              EXPECT_EQ(TextOf(dialog), "NAME Screen Saver");
              // Where the name and the description would be: the files looked for.
              EXPECT_EQ(TextOf(GetDlgItem(dialog, kSaverNameId)), "No package found");
              std::string places = TextOf(GetDlgItem(dialog, kDescriptionId));
              EXPECT_EQ(places.rfind("This saver looked for its package at /", 0), 0u) << places;
              EXPECT_NE(places.find(".DAT or /"), std::string::npos) << places;
              EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kSoundCheckId)));
              EXPECT_EQ(IsDlgButtonChecked(dialog, kSoundCheckId), BST_UNCHECKED);
              EXPECT_EQ(TextOf(GetDlgItem(dialog, kWebButtonId)), kWebButtonText);
              EXPECT_EQ(std::string(configureDialog.webAddress), std::string(kWebButtonAddress));
              Click(GetDlgItem(dialog, kSoundCheckId));
            },
            [](HWND) { Press(VK_RETURN); }}),
            IDOK);
  // No saver, so no key of a saver: the settings file is not even made.
  EXPECT_FALSE(HostExists(SettingsFile()));
}

// Names that would not fit the settings key, and an empty name, which would
// store under the bare prefix, are refused whole: the dialog shows no package.
TEST_F(ConfigureDialog, ANameTooLongForTheKeyIsRefused) {
  struct Case {
    size_t length;
    bool shown;
  } cases[] = {{217, true}, {218, false}, {300, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    unlink(SettingsFile().c_str());
    std::string name(c.length, 'n');
    WritePackage(name, "described");
    EXPECT_EQ(RunSettings({[&](HWND dialog) {
                EXPECT_EQ(TextOf(dialog), c.shown ? name + " Screen Saver" : "NAME Screen Saver");
                EXPECT_EQ(TextOf(GetDlgItem(dialog, kSaverNameId)), c.shown ? name : "NAME");
                EXPECT_EQ(TextOf(GetDlgItem(dialog, kDescriptionId)), c.shown ? "described" : "");
                Press(VK_RETURN);
              }}),
              IDOK);
    EXPECT_EQ(StoredSound(name), c.shown ? 1 : -1);
    if (!c.shown) {
      EXPECT_FALSE(HostExists(SettingsFile()));
    }
  }
}

// What the box shows and what the dialog stores, through the settings file.
TEST_F(ConfigureDialog, TheSoundSettingThroughTheSettingsFile) {
  enum Action { kOk, kEnter, kToggleThenOk, kToggleThenCancel, kToggleThenEscape };
  struct Case {
    const char* what;
    long long before;  // -1: never configured
    bool songs;
    Action action;
    bool shown, checked;
    long long after;
  } cases[] = {
      {"never configured", -1, true, kOk, true, true, 1},
      {"stored 0", 0, true, kEnter, true, false, 0},
      {"stored 1, unchecked", 1, true, kToggleThenOk, true, true, 0},
      {"stored 0, checked", 0, true, kToggleThenOk, true, false, 1},
      {"any other value is on", 7, true, kOk, true, true, 1},
      {"Cancel stores nothing", -1, true, kToggleThenCancel, true, true, -1},
      {"Escape stores nothing", 0, true, kToggleThenEscape, true, false, 0},
      {"no songs, never configured", -1, false, kOk, false, true, 1},
      {"no songs, stored 0", 0, false, kEnter, false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(SettingsFile().c_str());
    std::string folder = scratch.Host("root/vantrel/ssavers/" + ModuleSaverName());
    unlink((folder + "/juk00001.wav").c_str());
    WritePackage("Beach", "", c.songs ? std::vector<std::string>{"juk00001.wav"} : std::vector<std::string>{});
    if (c.before >= 0) StoreSound("Beach", static_cast<DWORD>(c.before));
    std::vector<Step> steps = {[&](HWND dialog) {
      EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, kSoundCheckId)) != FALSE, c.shown);
      EXPECT_EQ(IsDlgButtonChecked(dialog, kSoundCheckId), c.checked ? BST_CHECKED : BST_UNCHECKED);
      if (c.action == kOk) Click(GetDlgItem(dialog, IDOK));
      else if (c.action == kEnter) Press(VK_RETURN);
      else Click(GetDlgItem(dialog, kSoundCheckId));
    }};
    if (c.action == kToggleThenOk) steps.push_back([](HWND dialog) { Click(GetDlgItem(dialog, IDOK)); });
    if (c.action == kToggleThenCancel) steps.push_back([](HWND dialog) { Click(GetDlgItem(dialog, IDCANCEL)); });
    if (c.action == kToggleThenEscape) steps.push_back([](HWND) { Press(VK_ESCAPE); });
    bool cancelled = c.action == kToggleThenCancel || c.action == kToggleThenEscape;
    EXPECT_EQ(RunSettings(steps), cancelled ? IDCANCEL : IDOK);
    EXPECT_EQ(StoredSound("Beach"), c.after);
  }
}

// A choice that cannot be stored is said, and the file keeps what it had.
TEST_F(ConfigureDialog, ASettingsFileThatCannotBeWrittenLosesNothingAndSaysSo) {
  const struct {
    const char* what;
    std::function<void(const std::string& file)> damage;
  } cases[] = {
      // The file is replaced through a companion; with a folder in its place
      // no write can be made.
      {"a folder where the new file goes", [](const std::string& file) { mkdir((file + ".new").c_str(), 0700); }},
      {"a read-only settings file", [](const std::string& file) { chmod(file.c_str(), 0400); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(SettingsFile().c_str());
    rmdir((SettingsFile() + ".new").c_str());
    WritePackage("Beach", "");
    StoreSound("Beach", 0);
    StoreSound("Other", 0);
    std::string before = ReadHostFile(SettingsFile());
    c.damage(SettingsFile());
    HWND settings = nullptr;
    EXPECT_EQ(RunSettings({[&](HWND dialog) {
                             settings = dialog;
                             Click(GetDlgItem(dialog, kSoundCheckId));
                           },
                           [](HWND dialog) {
                             EXPECT_EQ(IsDlgButtonChecked(dialog, kSoundCheckId), BST_CHECKED);
                             Press(VK_RETURN);
                           },
                           [&](HWND) {
                             HWND box = ActiveWindow();
                             EXPECT_NE(box, settings);
                             EXPECT_EQ(TextOf(box), "Beach Screen Saver");
                             EXPECT_EQ(MessageText(box), kSettingNotStoredText);
                             EXPECT_TRUE(ShowsErrorIcon(box));
                             Press(VK_RETURN);
                           }}),
              IDOK);
    EXPECT_EQ(ReadHostFile(SettingsFile()), before);
    EXPECT_EQ(StoredSound("Beach"), 0);
    EXPECT_EQ(StoredSound("Other"), 0);
    chmod(SettingsFile().c_str(), 0600);
  }
}

class WebButton : public SettingsFixture {};

TEST_F(WebButton, OpensTheMakersAddressWithOrWithoutAPackage) {
  UseOpener(0);
  for (bool package : {false, true}) {
    SCOPED_TRACE(package);
    if (package) WritePackage("Beach", "");
    unlink(scratch.Host("opened").c_str());
    EXPECT_EQ(RunSettings({[](HWND dialog) { Click(GetDlgItem(dialog, kWebButtonId)); },
                           [](HWND dialog) {
                             EXPECT_EQ(ActiveWindow(), dialog);  // no message
                             Press(VK_ESCAPE);
                           }}),
              IDCANCEL);
    EXPECT_EQ(Opened(), std::string(kWebButtonAddress) + "\n");
  }
}

TEST_F(WebButton, AnAddressThatCannotBeOpenedIsSaidAndTheDialogStays) {
  UseOpener(3);
  WritePackage("Beach", "");
  HWND settings = nullptr;
  EXPECT_EQ(RunSettings({[&](HWND dialog) {
                           settings = dialog;
                           Click(GetDlgItem(dialog, kWebButtonId));
                         },
                         [&](HWND) {
                           HWND box = ActiveWindow();
                           EXPECT_NE(box, settings);
                           EXPECT_EQ(TextOf(box), std::string(kWebButtonAddress));
                           EXPECT_EQ(MessageText(box), "Could not connect to this site.");
        EXPECT_TRUE(ShowsErrorIcon(box));
                           EXPECT_FALSE(IsWindowEnabled(settings));
                           Press(VK_RETURN);
                         },
                         [](HWND dialog) {
                           EXPECT_EQ(ActiveWindow(), dialog);
                           Click(GetDlgItem(dialog, IDCANCEL));
                         }}),
            IDCANCEL);
  EXPECT_EQ(Opened(), std::string(kWebButtonAddress) + "\n");
}

TEST(Notice, TheStoredFormUnscramblesToTheText) {
  const std::string text = "Made with Glimmerkit. Copyright (c) 2026 Vantrel.";
  ASSERT_EQ(scrambledNotice.size(), 58u);
  char buffer[256] = {};
  std::memcpy(buffer, scrambledNotice.data(), scrambledNotice.size());
  // Every stored byte of the text survives unscrambling: none is 0 or 225.
  EXPECT_EQ(std::strlen(buffer), text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    EXPECT_NE(scrambledNotice[i], 0);
    EXPECT_NE(scrambledNotice[i], 225);
  }
  for (size_t i = text.size(); i < scrambledNotice.size(); ++i) EXPECT_EQ(scrambledNotice[i], 0);
  UnscrambleNotice(buffer);
  EXPECT_EQ(std::string(buffer), text);
  // A stored 225 would become 0 and end the text there.
  char cut[8] = {'b' - 31, static_cast<char>(225), 'c' - 31, 0};
  UnscrambleNotice(cut);
  EXPECT_STREQ(cut, "B");
  // Every repaint starts again from the stored form.
  std::memcpy(buffer, scrambledNotice.data(), scrambledNotice.size());
  UnscrambleNotice(buffer);
  EXPECT_EQ(std::string(buffer), text);
}

// The saver's icon, as the settings dialog and the saver window load it: the
// cube's three faces on a clear background, with the glint.
TEST(SaverIcon, IsTheCubeWithItsGlint) {
  HICON icon = LoadIconA(GetModuleHandleA(nullptr), kSaverIconName);
  ASSERT_NE(icon, nullptr);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 32, 32);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 32, 32};
  HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
  FillRect(dc, &all, magenta);
  ASSERT_TRUE(DrawIcon(dc, 0, 0, icon));
  struct Case {
    int x, y;
    COLORREF colour;
  } cases[] = {{16, 8, RGB(242, 201, 76)},  {8, 20, RGB(46, 150, 160)}, {24, 20, RGB(27, 48, 107)},
               {26, 6, RGB(255, 255, 255)}, {1, 1, RGB(255, 0, 255)},   {1, 30, RGB(255, 0, 255)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(GetPixel(dc, c.x, c.y), c.colour);
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteObject(magenta);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

}  // namespace
}  // namespace settingstest
