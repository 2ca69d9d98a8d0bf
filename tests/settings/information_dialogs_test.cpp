// The warranty, product information and troubleshooting dialogs: opened
// from the settings dialog, closed every way a person closes them, the
// warranty's text and the download button.
#include <cctype>
#include <cstring>
#include <regex>

#include "settings/settings_fixture.h"

namespace settingstest {
namespace {

using dialogtest::Click;
using dialogtest::Press;
using dialogtest::PressWith;

// Adds nothing to SettingsFixture; the tests below use its RunSettings, Run, WritePackage,
// UseOpener and Opened as they are.
class InformationDialogs : public SettingsFixture {};

// Three buttons times four closers give twelve runs, each a fresh settings dialog driven through
// four steps in turn.
TEST_F(InformationDialogs, EachClosesEveryWayAndTheSettingsDialogWorksAfter) {
  struct Dialog {
    int button;
    const char* caption;
  } dialogs[] = {{kWarrantyButtonId, "Warranty"},
                 {kProductInfoButtonId, "How to Make Your Own Screen Saver"},
                 {kTroubleshootingButtonId, "Troubleshooting"}};
  // The close box is reached by posting WM_CLOSE to the dialog rather than by clicking its
  // caption.
  struct Closer {
    const char* how;
    std::function<void(HWND)> close;
  } closers[] = {
      {"OK", [](HWND info) { Click(GetDlgItem(info, IDOK)); }},
      {"Enter", [](HWND) { Press(VK_RETURN); }},
      {"Escape", [](HWND) { Press(VK_ESCAPE); }},
      {"close box", [](HWND info) { PostMessageA(info, WM_CLOSE, 0, 0); }},
  };
  // Written once before the loops, so every run opens on the same package and the sound box starts
  // checked.
  WritePackage("Beach", "");
  for (const Dialog& d : dialogs) {
    for (const Closer& c : closers) {
      SCOPED_TRACE(std::string(d.caption) + " by " + c.how);
      HWND settings = nullptr;
      EXPECT_EQ(RunSettings({[&](HWND dialog) {
                               // Kept so the next steps can test the information dialog's owner
                               // and whether the settings dialog is enabled.
                               settings = dialog;
                               Click(GetDlgItem(dialog, d.button));
                             },
                             [&](HWND) {
                               HWND info = ActiveWindow();
                               Keep(info, d.caption);
                               EXPECT_EQ(TextOf(info), d.caption);
                               // For an owned top-level window GetParent returns the owner, here
                               // the settings dialog.
                               EXPECT_EQ(GetParent(info), settings);  // its owner
                               // While the information dialog is up, the settings dialog takes no
                               // input: it is shown modally.
                               EXPECT_FALSE(IsWindowEnabled(settings));
                               c.close(info);
                             },
                             [&](HWND dialog) {
                               // "#32770" is the class of every dialog box; once closed, none with
                               // this caption is left.
                               EXPECT_EQ(FindWindowA("#32770", d.caption), nullptr);
                               EXPECT_EQ(ActiveWindow(), dialog);
                               EXPECT_TRUE(IsWindowEnabled(dialog));
                               // Still the settings dialog: its box answers.
                               Click(GetDlgItem(dialog, kSoundCheckId));
                             },
                             [](HWND dialog) {
                               // The box started checked, so the one click leaves it unchecked;
                               // Escape then ends with IDCANCEL and stores nothing.
                               EXPECT_EQ(IsDlgButtonChecked(dialog, kSoundCheckId), BST_UNCHECKED);
                               Press(VK_ESCAPE);
                             }}),
                IDCANCEL);
    }
  }
}

TEST(WarrantyText, IsCapitalsInParagraphsNamingTheMaker) {
  // Built from pointer and size, so the whole stored text counts, not just up to a first 0.
  std::string text(kWarrantyText, kWarrantyTextSize);
  // Cast to unsigned char, since islower on a negative char is undefined.
  for (char c : text) EXPECT_FALSE(std::islower(static_cast<unsigned char>(c))) << c;
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
    // Stops the test before text[at - 1] would read in front of the string when it starts with
    // '\n'.
    ASSERT_GT(at, 0u);
    EXPECT_EQ(text[at - 1], '\r');
  }
  // Holds when the first '\r' begins a "\r\n" pair, or when there is no '\r' at all and both are
  // npos.
  EXPECT_EQ(text.find('\r'), text.find("\r\n"));
  EXPECT_NE(text.find("VANTREL"), std::string::npos);
  // A heading followed by a blank line, as the paragraphs are laid out.
  EXPECT_NE(text.find("LIMITATION OF LIABILITY\r\n\r\n"), std::string::npos);
}

// Runs the warranty dialog alone through Run, with its resource id and procedure, not through the
// settings dialog.
TEST_F(InformationDialogs, TheWarrantyHoldsItsTextExactlyScrollsAndCannotBeChanged) {
  const std::string expected(kWarrantyText, kWarrantyTextSize);
  EXPECT_EQ(Run(kWarrantyDialogId, WarrantyDialogProc,
                {[&](HWND dialog) {
                   HWND edit = GetDlgItem(dialog, kWarrantyEditId);
                   // The buffer is one longer for the 0 GetWindowTextA writes; resize then drops
                   // it.
                   int length = GetWindowTextLengthA(edit);
                   EXPECT_EQ(length, static_cast<int>(expected.size()));
                   std::string shown(static_cast<size_t>(length) + 1, '\0');
                   GetWindowTextA(edit, shown.data(), length + 1);
                   shown.resize(static_cast<size_t>(length));
                   EXPECT_EQ(shown, expected);
                   // It opens at the top.
                   EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
                   // Longer than the edit shows: it has somewhere to scroll.
                   EXPECT_GT(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 16);
                   // The click gives the edit the focus, so the keys of the next steps go to it;
                   // the second step checks that.
                   Click(edit);
                 },
                 [&](HWND dialog) {
                   HWND edit = GetDlgItem(dialog, kWarrantyEditId);
                   EXPECT_EQ(GetFocus(), edit);
                   // Control+End takes the caret to the end, which scrolls the text.
                   PressWith(VK_CONTROL, VK_END);
                 },
                 [&](HWND dialog) {
                   // Lets the Control key go before the next keys are sent, so the letters below
                   // do not reach the edit as Control chords.
                   platform::InjectKey(VK_CONTROL, false);
                   HWND edit = GetDlgItem(dialog, kWarrantyEditId);
                   LRESULT lines = SendMessageA(edit, EM_GETLINECOUNT, 0, 0);
                   LRESULT first = SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
                   // Scrolled away from the top, yet still inside the text.
                   EXPECT_GT(first, 0);
                   EXPECT_LT(first, lines);
                   // Typing, deleting and pasting over it change nothing.
                   dialogtest::Type("abc");
                   Press(VK_BACK);
                   Press(VK_DELETE);
                   PressWith(VK_CONTROL, 'V');
                 },
                 [&](HWND dialog) {
                   platform::InjectKey(VK_CONTROL, false);
                   HWND edit = GetDlgItem(dialog, kWarrantyEditId);
                   // Sixteen bytes more than the expected text, so text grown by the typing would
                   // read back longer instead of being cut to the expected size.
                   std::string shown(expected.size() + 16, '\0');
                   int length = GetWindowTextA(edit, shown.data(), static_cast<int>(shown.size()));
                   shown.resize(static_cast<size_t>(length));
                   EXPECT_EQ(shown, expected);
                   Press(VK_RETURN);
                 }}),
            IDOK);
}

TEST_F(InformationDialogs, DownloadNowOpensTheDriversAddressOrSaysItCannot) {
  // Status 0 is an opener that succeeds; 1 one that fails and brings up a message.
  for (int status : {0, 1}) {
    SCOPED_TRACE(status);
    UseOpener(status);
    HWND troubleshooting = nullptr;
    std::vector<Step> steps = {[&](HWND dialog) {
      troubleshooting = dialog;
      // The address the button opens is the one the dialog shows.
      bool shown = false;
      // Any child whose text equals the download address counts.
      for (HWND child : ChildrenOf(dialog)) shown = shown || TextOf(child) == kDownloadAddress;
      EXPECT_TRUE(shown);
      Click(GetDlgItem(dialog, kDownloadButtonId));
    }};
    // Only a failing opener adds the message step; otherwise the last step follows the click
    // directly.
    if (status != 0) {
      steps.push_back([&](HWND) {
        HWND box = ActiveWindow();
        Keep(box, "download-failed");
        EXPECT_NE(box, troubleshooting);
        EXPECT_EQ(TextOf(box), kDownloadAddress);
        EXPECT_EQ(MessageText(box), "Could not connect to this site.");
        EXPECT_TRUE(ShowsErrorIcon(box));
        // The message is owned by the troubleshooting dialog, which stays open behind it.
        EXPECT_EQ(GetParent(box), troubleshooting);  // its owner
        Press(VK_RETURN);
      });
    }
    steps.push_back([](HWND dialog) {
      EXPECT_EQ(ActiveWindow(), dialog);  // still open
      Press(VK_ESCAPE);
    });
    EXPECT_EQ(Run(kTroubleshootingDialogId, TroubleshootingDialogProc, steps), IDCANCEL);
    // The address reaches the opener in both cases, followed by a newline, even when the opener
    // then fails.
    EXPECT_EQ(Opened(), std::string(kDownloadAddress) + "\n");
  }
}

// Every text a person reads in the settings dialog and the three it opens
// is true on their machine: no telephone number, web host or support line
// that the build was not given. A default build is given none.
TEST_F(InformationDialogs, ShowNoContactTheBuildWasNotGiven) {
  struct Shown {
    const char* name;
    WORD id;
    DLGPROC procedure;
  } dialogs[] = {
      {"settings", kSettingsDialogId, ScreenSaverConfigureDialog},
      {"warranty", kWarrantyDialogId, WarrantyDialogProc},
      {"product information", kProductInfoDialogId, ProductInfoDialogProc},
      {"troubleshooting", kTroubleshootingDialogId, TroubleshootingDialogProc},
  };
  // An empty kSupportPhone means the build was given no number, and only then are numbers and
  // calls refused.
  const bool phoneGiven = kSupportPhone[0] != '\0';
  // Seven digits or more in one run, spaces and dashes between: a number
  // to call. Host names under the names kept for examples and tests.
  const std::regex number("[+(]?[0-9][0-9 ()-]{5,}[0-9]");
  // A name ending in .example, .invalid, .test or .localhost, or example.com, .net or .org;
  // refused even when a phone is given.
  const std::regex madeUpHost("[A-Za-z0-9-]+\\.(example|invalid|test|localhost)\\b|example\\.(com|net|org)");
  // "call" as a whole word, or "Telephone" followed by a number.
  const std::regex call("\\b[Cc]all\\b|[Tt]elephone [+(]?[0-9]");
  WritePackage("Beach", "Sand and sea.");
  for (const Shown& d : dialogs) {
    SCOPED_TRACE(d.name);
    std::vector<std::string> texts;
    // Escape closes each of the four with IDCANCEL once its caption and every child's text are
    // gathered.
    EXPECT_EQ(Run(d.id, d.procedure,
                  {[&](HWND dialog) {
                    texts.push_back(TextOf(dialog));
                    for (HWND child : ChildrenOf(dialog)) texts.push_back(TextOf(child));
                    Press(VK_ESCAPE);
                  }}),
              IDCANCEL);
    // More than the caption alone: the children's texts were read.
    EXPECT_GT(texts.size(), 1u);
    for (const std::string& text : texts) {
      EXPECT_FALSE(std::regex_search(text, madeUpHost)) << text;
      if (phoneGiven) continue;
      // A digit, five or more of digits, spaces, brackets or dashes, then a digit: "555-0100"
      // matches, while "2026" is too short.
      EXPECT_FALSE(std::regex_search(text, number)) << text;
      EXPECT_FALSE(std::regex_search(text, call)) << text;
    }
  }
  // What stands where a number would: that there is none, and where the
  // documentation is.
  if (!phoneGiven) {
    // Opens the product information dialog again; Enter closes it with IDOK.
    EXPECT_EQ(Run(kProductInfoDialogId, ProductInfoDialogProc,
                  {[](HWND dialog) {
                    std::string all;
                    // The children's texts joined by newlines, so each phrase can be found in one
                    // search.
                    for (HWND child : ChildrenOf(dialog)) all += TextOf(child) + "\n";
                    EXPECT_NE(all.find("no telephone line"), std::string::npos) << all;
                    EXPECT_NE(all.find("man glimmerkit"), std::string::npos) << all;
                    Press(VK_RETURN);
                  }}),
              IDOK);
  }
  // Without a site of the maker's the web button opens a folder of this
  // machine's.
  if (std::string(kWebButtonAddress).rfind("http", 0) != 0) {
    EXPECT_EQ(std::string(kWebButtonAddress), std::string("file://") + kWebButtonText);
    EXPECT_EQ(kWebButtonText[0], '/');
  }
}

}  // namespace
}  // namespace settingstest
