// Resources of a module: dialog templates, strings, raw data of a named type
// and icons. A module declares them in its code, one declaration each, the
// way a resource script lists them; nothing is parsed at run time. The calls
// below find them by module, type and name.
//
// How a module declares its resources (in a source file that is linked into
// the program: the file of the dialog procedures that use them is the safe
// place, since a linker drops an unreferenced file of a static library):
//
//   static const DIALOG_CONTROL kAboutControls[] = {
//       // class     text      id        styles                             x   y   cx  cy
//       {"BUTTON", "OK",      IDOK,     BS_DEFPUSHBUTTON | WS_TABSTOP,      60, 50, 50, 14},
//       {"STATIC", "&Name:",  -1,       SS_LEFT,                            8,  8,  40, 8},
//       {"EDIT",   "",        1001,     ES_LEFT | WS_BORDER | WS_TABSTOP,   50, 6,  100, 12},
//       {"STATIC", "APPICON", -1,       SS_ICON,                            8,  24, 20, 20},
//   };
//   static const DialogResource kAbout(104, {"About", WS_POPUP | WS_CAPTION | WS_SYSMENU |
//                                           DS_MODALFRAME | DS_SETFONT, 0, 0, 170, 70,
//                                           "MS Sans Serif", 8}, kAboutControls);
//   static const StringResource kTitle(20, "%s Screen Saver");
//   static const char kLicence[] = "LINE ONE\r\nLINE TWO\r\n";
//   static const RawResource kLicenceText(100, "TEXT", kLicence, sizeof kLicence - 1);
//   static const uint32_t kAppIconPixels[32 * 32] = {...};   // 0xAARRGGBB, top row first
//   static const IconResource kAppIcon("APPICON", 32, 32, kAppIconPixels);
//
// Every control is a visible child of the dialog (WS_CHILD | WS_VISIBLE are
// implied); positions and sizes are dialog units. An id of -1 is "no id".
// A name is a number or a text; a trailing module argument names a layer
// module ("PASSWORD.CPL") whose resources these are; without it they are the
// program's own. The text, data and pixel arrays must live as long as the
// program (static storage), and the layer keeps a zero byte after raw data,
// so a text resource locked and used as a string ends where its data ends.
#pragma once

#include "win32/types.h"

#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)

struct DIALOG_CONTROL {
  LPCSTR className;  // "BUTTON", "STATIC", "EDIT", "LISTBOX"
  LPCSTR text;       // the control's text; for an SS_ICON static, the icon's name
  int id;
  DWORD style;
  short x, y, cx, cy;
};

struct DIALOG_TEMPLATE {
  LPCSTR caption;
  DWORD style;
  short x, y, cx, cy;
  LPCSTR fontName;  // with DS_SETFONT
  WORD pointSize;
};

// A resource's name: a number or a text.
class ResourceName {
 public:
  ResourceName(int number) : value_(MAKEINTRESOURCEA(number)) {}
  ResourceName(LPCSTR text) : value_(text) {}
  LPCSTR value() const { return value_; }

 private:
  LPCSTR value_;
};

// Each declaration adds one resource when the program starts.
class DialogResource {
 public:
  template <size_t N>
  DialogResource(ResourceName name, const DIALOG_TEMPLATE& dialog, const DIALOG_CONTROL (&controls)[N],
                 LPCSTR module = nullptr)
      : DialogResource(name, dialog, controls, static_cast<int>(N), module) {}
  DialogResource(ResourceName name, const DIALOG_TEMPLATE& dialog, const DIALOG_CONTROL* controls, int count,
                 LPCSTR module = nullptr);
};

class StringResource {
 public:
  StringResource(UINT id, LPCSTR text, LPCSTR module = nullptr);
};

class RawResource {
 public:
  RawResource(ResourceName name, ResourceName type, const void* data, DWORD size, LPCSTR module = nullptr);
};

class IconResource {
 public:
  IconResource(ResourceName name, int width, int height, const uint32_t* pixels, LPCSTR module = nullptr);
};

// A null module is the program's own. Types and names compare without
// letter case. FindResourceA finds dialogs, raw data and icon groups.
HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
// The resource's data: a handle that LockResource turns into its address
// (for a dialog, its DIALOG_TEMPLATE). The data is read-only.
HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
LPVOID WINAPI LockResource(HGLOBAL data);
DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);
// Declared resources stay for the life of the program; FALSE, as on the
// platform, where freeing is a formality.
BOOL WINAPI FreeResource(HGLOBAL data);
// Copies string `id` into `buffer` (cut to capacity - 1 and terminated);
// the length copied, or 0 when there is no such string.
int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int capacity);
