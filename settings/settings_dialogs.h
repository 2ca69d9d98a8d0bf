// The settings dialog (resource 2003) and the three information dialogs it
// opens: the warranty (105), how to make your own screen saver (104) and
// troubleshooting (2004).
//
// The host's settings mode runs dialog 2003 with ScreenSaverConfigureDialog
// (declared in host/saver_host.h, where the host names it). It shows the
// saver's name and description from its package, a notice line painted
// across the top and the one setting, "&Enable Sound", which OK stores as
// the saver's "Sound" value (songs/sound_setting.h). Its buttons open the
// information dialogs, modally and owned by it, and the maker's web site.
#pragma once

#include <array>
#include <cstdint>

#include "win32.h"

// Resource numbers and control ids (the settings dialog's own number,
// kSettingsDialogId, is the host's, which runs it).
constexpr WORD kWarrantyDialogId = 105;
constexpr WORD kProductInfoDialogId = 104;
constexpr WORD kTroubleshootingDialogId = 2004;
constexpr UINT kCaptionFormatId = 20;
constexpr WORD kWarrantyTextId = 100;
constexpr char kWarrantyTextType[] = "TEXT";
constexpr char kSaverIconName[] = "SSAVERICON";

// What OK says when the setting could not be stored.
constexpr char kSettingNotStoredText[] =
    "Your Sound choice could not be saved. The settings file or its folder may be read-only, or the disk may be "
    "full.";

enum SettingsControlId {
  kWarrantyButtonId = 5,
  kSaverNameId = 1000,
  kDescriptionId = 1001,
  kProductInfoButtonId = 1002,
  kSoundCheckId = 1003,
  kTroubleshootingButtonId = 1004,
  kWarrantyEditId = 1007,
  kWebButtonId = 1021,
  kDownloadButtonId = 1022,
};

// The settings dialog's state, set at its initialisation.
struct ConfigureDialogState {
  // The saver's name as read from its package; empty when there is no
  // package or its name was refused. OK stores under it.
  char savedSaverName[260] = {};
  // The maker's web address with its scheme, opened by button 1021.
  char webAddress[256] = {};
};
extern ConfigureDialogState configureDialog;

// The notice in its stored form: reversed, letters' case swapped and 31
// taken from every byte, zero-filled to 58 bytes. No stored byte is 0 or 225
// (either would end the text once unscrambled).
constexpr int kNoticeSize = 58;
extern const std::array<unsigned char, kNoticeSize> scrambledNotice;
// Turns the stored form, copied into a zero-filled buffer, back into the
// text in place.
void UnscrambleNotice(char* text);

// From the build settings (settings/maker_details.h.in): the web button's
// text and the address it opens (the maker's site in host form and over
// http; without one, the installed documentation's folder and its file
// address), the address the troubleshooting dialog sends a user to for
// working OpenGL drivers, and the support telephone number (empty: there
// is none, and the dialogs say so).
extern const char* const kWebButtonText;
extern const char* const kWebButtonAddress;
extern const char kDownloadAddress[];
extern const char kSupportPhone[];

// The warranty text, kWarrantyTextSize bytes without a terminating zero of
// its own (settings/warranty_text.cpp).
extern const char kWarrantyText[];
extern const DWORD kWarrantyTextSize;

// The saver's icon, kSaverIconEdge pixels square, 0xAARRGGBB, top row first
// (settings/saver_icon.cpp).
constexpr int kSaverIconEdge = 32;
extern const uint32_t* const saverIconPixels;

INT_PTR CALLBACK WarrantyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ProductInfoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK TroubleshootingDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Asks the shell to open `address`; when it cannot, says so in a message
// box owned by `owner` with the address as its caption.
void OpenWebAddress(HWND owner, LPCSTR address);
