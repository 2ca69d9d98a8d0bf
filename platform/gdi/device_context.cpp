// Device context handles, their selected objects and drawing attributes.
#include "platform/device_context.h"

#include "platform/display_format.h"
#include "gdi_objects.h"
#include "platform/handle_table.h"

namespace platform::gdi {
namespace {

// Made on first use and never destroyed, so lookups keep working for the whole life of the
// process, static destruction included.
HandleTable<Dc>& Table() {
  static HandleTable<Dc>* table = new HandleTable<Dc>(HandleKind::kDeviceContext);
  return *table;
}

// Handles that name no known object, such as the null bitmap of a window context, change no count.
void Hold(HGDIOBJ handle, int delta) {
  if (auto object = FindObject(handle)) ChangeSelections(*object, delta);
}

}  // namespace

DcHold FindDc(HDC handle) { return Table().Find(HandleValue(handle)); }

// A memory context starts with the stock bitmap selected, and any other kind starts with none; all
// kinds start with the stock white brush, black pen, system font and default palette.
HDC AddDc(DcKind kind, HWND window) {
  Dc dc;
  dc.kind = kind;
  dc.window = window;
  dc.bitmap = kind == DcKind::kMemory ? StockBitmap() : nullptr;
  dc.brush = GetStockObject(WHITE_BRUSH);
  dc.pen = GetStockObject(BLACK_PEN);
  dc.font = GetStockObject(SYSTEM_FONT);
  dc.palette = GetStockObject(DEFAULT_PALETTE);
  uintptr_t handle = Table().Add(dc);
  // Zero means the table did not take the context; returning before the holds leaves every
  // object's selection count as it was.
  if (handle == 0) return nullptr;
  for (HGDIOBJ held : {dc.bitmap, dc.brush, dc.pen, dc.font, dc.palette}) Hold(held, +1);
  return reinterpret_cast<HDC>(handle);
}

// Releases exactly the objects selected at removal, so each +1 taken in AddDc or SelectObject gets
// its -1.
bool RemoveDc(HDC handle) {
  DcHold gone = Table().Remove(HandleValue(handle));
  if (gone == nullptr) return false;
  for (HGDIOBJ held : {gone->bitmap, gone->brush, gone->pen, gone->font, gone->palette}) Hold(held, -1);
  return true;
}

}  // namespace platform::gdi

using platform::gdi::Dc;
using platform::gdi::DcKind;
using platform::gdi::FindDc;
using platform::gdi::FindObject;
using platform::gdi::Object;

// A null source is allowed, but a non-null handle that names no context fails; the new context
// takes nothing from the source.
HDC CreateCompatibleDC(HDC dc) {
  if (dc != nullptr && FindDc(dc) == nullptr) return nullptr;
  return platform::gdi::AddDc(DcKind::kMemory, nullptr);
}

BOOL DeleteDC(HDC handle) {
  auto dc = FindDc(handle);
  // Window and screen contexts go back through ReleaseDC.
  if (dc == nullptr || dc->kind != DcKind::kMemory) return FALSE;
  // Window and screen contexts were refused above, so only memory contexts reach the table here.
  return platform::gdi::RemoveDc(handle) ? TRUE : FALSE;
}

// The selection count moves from the object that leaves the slot to the one that enters it;
// palettes take their own path and leave no slot here.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ objectHandle) {
  auto dc = FindDc(handle);
  auto object = FindObject(objectHandle);
  if (dc == nullptr || object == nullptr) return nullptr;
  HGDIOBJ* slot = nullptr;
  switch (object->type) {
    case OBJ_BITMAP:
      // A bitmap belongs to one memory context at a time.
      if (dc->kind != DcKind::kMemory) return nullptr;
      // A non-stock bitmap with a nonzero count can be selected again only into the context
      // already holding it; for example, with it in context A, selecting it into B returns null,
      // while selecting it into A goes ahead.
      if (Selections(*object) > 0 && !object->stock && dc->bitmap != objectHandle) return nullptr;
      slot = &dc->bitmap;
      break;
    case OBJ_BRUSH: slot = &dc->brush; break;
    case OBJ_PEN: slot = &dc->pen; break;
    case OBJ_FONT: slot = &dc->font; break;
    case OBJ_PAL:  // as a foreground palette, as SelectPalette does
      return SelectPalette(handle, static_cast<HPALETTE>(objectHandle), FALSE);
    default: return nullptr;
  }
  // The old count drops before the new one rises, so selecting the same object again goes 1 to 0
  // to 1 and ends unchanged.
  HGDIOBJ previous = *slot;
  auto old = FindObject(previous);
  if (old != nullptr) ChangeSelections(*old, -1);
  ChangeSelections(*object, +1);
  *slot = objectHandle;
  return previous;
}

COLORREF SetBkColor(HDC handle, COLORREF color) {
  auto dc = FindDc(handle);
  if (dc == nullptr) return CLR_INVALID;
  COLORREF previous = dc->bkColor;
  // The top byte is dropped, so 0x01FF0000 is stored as 0x00FF0000, and a later call returns that
  // stored form.
  dc->bkColor = color & 0x00FFFFFF;
  return previous;
}

COLORREF SetTextColor(HDC handle, COLORREF color) {
  auto dc = FindDc(handle);
  if (dc == nullptr) return CLR_INVALID;
  COLORREF previous = dc->textColor;
  dc->textColor = color & 0x00FFFFFF;
  return previous;
}

int SetBkMode(HDC handle, int mode) {
  auto dc = FindDc(handle);
  // Any other mode returns 0 and keeps the current one.
  if (dc == nullptr || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
  int previous = dc->bkMode;
  dc->bkMode = mode;
  return previous;
}

int GetBkMode(HDC handle) {
  auto dc = FindDc(handle);
  return dc != nullptr ? dc->bkMode : 0;
}

int SetStretchBltMode(HDC handle, int mode) {
  auto dc = FindDc(handle);
  // Modes from BLACKONWHITE through HALFTONE are taken; anything outside that range is refused
  // with 0.
  if (dc == nullptr || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  int previous = dc->stretchMode;
  dc->stretchMode = mode;
  return previous;
}

// Drawing is finished when each call returns; there is no batch to flush.
BOOL GdiFlush() { return TRUE; }

// Only the handle is checked, so a memory context reports the screen's size and format as well.
int GetDeviceCaps(HDC handle, int index) {
  if (FindDc(handle) == nullptr) return 0;
  bool palettised = platform::gdi::DisplayIsPalettised();
  int width = 0, height = 0;
  platform::gdi::ScreenSize(&width, &height);
  switch (index) {
    case DRIVERVERSION: return 0x400;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZRES: return width;
    case VERTRES: return height;
    // For example, a width of 1920 gives 1920 * 254 / 960 = 508 millimetres.
    case HORZSIZE: return width * 254 / 960;  // millimetres at 96 pixels an inch
    case VERTSIZE: return height * 254 / 960;
    case BITSPIXEL: return palettised ? 8 : 32;
    case PLANES: return 1;
    case NUMCOLORS: return palettised ? 20 : -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB | (palettised ? RC_PALETTE : 0);
    case LOGPIXELSX: case LOGPIXELSY: return 96;
    case SIZEPALETTE: return palettised ? 256 : 0;
    case NUMRESERVED: return palettised ? 20 : 0;
    case COLORRES: return palettised ? 18 : 24;
    default: return 0;
  }
}
