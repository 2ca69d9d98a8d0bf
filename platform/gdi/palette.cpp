// Logical palettes. On the true-colour display realizing a palette changes
// nothing and maps no entry (0). On the configured 8-bit display the layer
// keeps a system palette: the twenty reserved colours at both ends and 236
// free entries that a foreground realization fills from the logical palette,
// returning how many of them changed.
#include <algorithm>
#include <cstring>

#include "platform/device_context.h"
#include "platform/display_format.h"
#include "gdi_objects.h"

namespace platform::gdi {
namespace {

// The system palette's layout: indices 0–9 and 246–255 hold the reserved colours, and the 236
// entries from index 10 on are free for realization.
constexpr int kReservedLow = 10;
constexpr int kFreeEntries = 236;

struct SystemPalette {
  PALETTEENTRY entries[256]{};
  // Built on first use from the stock palette's twenty entries, its first ten at the bottom and
  // its last ten at the top.
  SystemPalette() {
    auto reserved = FindObject(GetStockObject(DEFAULT_PALETTE), OBJ_PAL);
    for (int i = 0; i < 10; ++i) {
      entries[i] = reserved->palette[i];
      entries[246 + i] = reserved->palette[10 + i];
    }
  }
};

SystemPalette& System() {
  static SystemPalette palette;
  return palette;
}

// peFlags is left out, so entries differing only in flags count as the same.
bool SameEntry(const PALETTEENTRY& a, const PALETTEENTRY& b) {
  return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (palette == nullptr || palette->palVersion != 0x300 || palette->palNumEntries == 0) return nullptr;
  Object o;
  o.type = OBJ_PAL;
  o.palette.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return reinterpret_cast<HPALETTE>(AddObject(std::move(o)));
}

HPALETTE SelectPalette(HDC handle, HPALETTE palette, BOOL forceBackground) {
  auto dc = FindDc(handle);
  auto object = FindObject(palette, OBJ_PAL);
  if (dc == nullptr || object == nullptr) return nullptr;
  HGDIOBJ previous = dc->palette;
  // The selection count moves from the previous palette to the new one, so DeleteObject refuses
  // whichever is selected; reselecting the same palette leaves its count unchanged.
  if (auto old = FindObject(previous)) ChangeSelections(*old, -1);
  ChangeSelections(*object, +1);
  dc->palette = palette;
  dc->paletteBackground = forceBackground != FALSE;
  return static_cast<HPALETTE>(previous);
}

UINT RealizePalette(HDC handle) {
  auto dc = FindDc(handle);
  if (dc == nullptr) return static_cast<UINT>(-1);  // GDI_ERROR
  // Nothing is realized on a true-colour display or for a palette selected with forceBackground.
  if (!DisplayIsPalettised() || dc->paletteBackground) return 0;
  auto object = FindObject(dc->palette, OBJ_PAL);
  if (object == nullptr || object->stock) return 0;
  PALETTEENTRY* free = System().entries + kReservedLow;
  UINT changed = 0;
  // Only the first 236 logical entries fit: a 300-entry palette fills every free slot, while a
  // 16-entry one changes only slots 10–25 and leaves the rest as they were.
  int count = std::min<int>(kFreeEntries, static_cast<int>(object->palette.size()));
  for (int i = 0; i < count; ++i) {
    PALETTEENTRY wanted = object->palette[i];
    // Flags are cleared so the stored entries carry none and the count of changes ignores them.
    wanted.peFlags = 0;
    if (!SameEntry(free[i], wanted)) {
      free[i] = wanted;
      ++changed;
    }
  }
  return changed;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries) {
  auto object = FindObject(palette, OBJ_PAL);
  if (object == nullptr) return 0;
  UINT size = static_cast<UINT>(object->palette.size());
  if (entries == nullptr) return size;
  if (start >= size) return 0;
  // Example: a 20-entry palette read from start 15 with count 10 copies 5 entries.
  UINT n = std::min(count, size - start);
  std::memcpy(entries, object->palette.data() + start, n * sizeof(PALETTEENTRY));
  return n;
}

UINT GetSystemPaletteEntries(HDC handle, UINT start, UINT count, LPPALETTEENTRY entries) {
  if (FindDc(handle) == nullptr || !DisplayIsPalettised()) return 0;
  // Null entries asks for the size, which is the whole 256-entry system palette.
  if (entries == nullptr) return 256;
  if (start >= 256) return 0;
  UINT n = std::min<UINT>(count, 256 - start);
  std::memcpy(entries, System().entries + start, n * sizeof(PALETTEENTRY));
  return n;
}
