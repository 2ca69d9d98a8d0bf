// Icons and stock cursors. A declared icon (win32/resources.h) loads for its
// module; the system's stock icons (IDI_APPLICATION and the message box
// icons) are drawn here, in the classic shapes: a red disc with a white
// cross for errors, a yellow triangle with "!" for warnings, a blue disc with
// "i" for information and "?" for questions.
//
// Handles: a stock icon or cursor carries its resource number, so it
// compares equal however often it is loaded; a declared icon carries its
// place in the icon list. Both are icon-kind handles of the layer's scheme.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "platform/handle_table.h"
#include "platform/resources.h"
#include "win32/dialogs.h"
#include "win32/gdi.h"
#include "win32/user.h"

namespace platform {
namespace {

// Serials of icon handles: a stock icon's is its resource number; a declared
// icon's is above every resource number.
constexpr uintptr_t kDeclaredIconSerial = 0x10000;
constexpr int kIconSize = 32;

bool IsStockNumber(LPCSTR name) {
  uintptr_t number = reinterpret_cast<uintptr_t>(name);
  return IS_INTRESOURCE(name) && number >= 32512 && number <= 32767;
}

std::vector<const IconImage*>& DeclaredIcons() {
  static auto* icons = new std::vector<const IconImage*>;
  return *icons;
}

// A shape by coverage: `inside(x, y)` in icon pixels, sampled 4x4 per pixel.
using Shape = std::function<bool(double, double)>;

void Paint(std::vector<uint32_t>& pixels, uint32_t rgb, const Shape& inside) {
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) ? 1 : 0;
      if (hits == 0) continue;
      unsigned alpha = static_cast<unsigned>(hits * 255 / 16);
      uint32_t& p = pixels[static_cast<size_t>(y) * kIconSize + x];
      unsigned under = p >> 24;
      unsigned outA = alpha + under * (255 - alpha) / 255;
      uint32_t out = outA << 24;
      for (int shift = 0; shift < 24; shift += 8) {
        unsigned top = (rgb >> shift) & 0xFF, bottom = (p >> shift) & 0xFF;
        unsigned value = outA == 0 ? 0 : (top * alpha + bottom * under * (255 - alpha) / 255) / outA;
        out |= std::min(255u, value) << shift;
      }
      p = out;
    }
  }
}

Shape Disc(double cx, double cy, double r) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

Shape Box(double left, double top, double right, double bottom) {
  return [=](double x, double y) { return x >= left && x < right && y >= top && y < bottom; };
}

// A thick line from (x0, y0) to (x1, y1).
Shape Stroke(double x0, double y0, double x1, double y1, double half) {
  return [=](double x, double y) {
    double dx = x1 - x0, dy = y1 - y0;
    double t = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    double px = x0 + t * dx - x, py = y0 + t * dy - y;
    return px * px + py * py <= half * half;
  };
}

Shape Triangle(double inset) {
  // Apex at the top centre, base along the bottom.
  return [=](double x, double y) {
    double top = 2 + inset * 2, bottom = 30 - inset;
    if (y < top || y > bottom) return false;
    double half = (y - top) / (bottom - top) * (14 - inset);
    return std::fabs(x - 16) <= half;
  };
}

std::vector<uint32_t> DrawStockIcon(uintptr_t number) {
  std::vector<uint32_t> p(kIconSize * kIconSize, 0);
  const uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;
  switch (number) {
    case 32513:  // IDI_HAND: the error icon
      Paint(p, kBlack, Disc(16, 16, 15));
      Paint(p, 0xE01010, Disc(16, 16, 14));
      Paint(p, kWhite, Stroke(10, 10, 22, 22, 2));
      Paint(p, kWhite, Stroke(22, 10, 10, 22, 2));
      break;
    case 32515:  // IDI_EXCLAMATION: the warning icon
      Paint(p, kBlack, Triangle(0));
      Paint(p, 0xFFE020, Triangle(2));
      Paint(p, kBlack, Box(14.5, 11, 17.5, 22));
      Paint(p, kBlack, Box(14.5, 24, 17.5, 27));
      break;
    case 32516:  // IDI_ASTERISK: the information icon
      Paint(p, kBlack, Disc(16, 16, 15));
      Paint(p, kWhite, Disc(16, 16, 14));
      Paint(p, 0x1040E0, Disc(16, 16, 12));
      Paint(p, kWhite, Disc(16, 9, 2));
      Paint(p, kWhite, Box(14.5, 13, 17.5, 25));
      break;
    case 32514:  // IDI_QUESTION
      Paint(p, kBlack, Disc(16, 16, 15));
      Paint(p, kWhite, Disc(16, 16, 14));
      Paint(p, 0x1040E0, Disc(16, 16, 12));
      Paint(p, kWhite, [](double x, double y) {
        double d = std::hypot(x - 16, y - 12);
        return d >= 3 && d <= 6 && !(y > 12 && x < 16);
      });
      Paint(p, kWhite, Box(14.5, 16, 17.5, 21));
      Paint(p, kWhite, Box(14.5, 23, 17.5, 26));
      break;
    default:  // IDI_APPLICATION and the rest: a small window
      Paint(p, kBlack, Box(2, 4, 30, 28));
      Paint(p, kWhite, Box(3, 5, 29, 27));
      Paint(p, 0x000080, Box(3, 5, 29, 10));
      break;
  }
  return p;
}

const IconImage* StockIcon(uintptr_t number) {
  static auto* images = new std::map<uintptr_t, std::pair<std::vector<uint32_t>, IconImage>>;
  auto found = images->find(number);
  if (found == images->end()) {
    auto& slot = (*images)[number];
    slot.first = DrawStockIcon(number);
    slot.second = IconImage{kIconSize, kIconSize, slot.first.data()};
    return &slot.second;
  }
  return &found->second.second;
}

const IconImage* IconOf(HICON icon) {
  uintptr_t value = reinterpret_cast<uintptr_t>(icon);
  if ((value & ~kHandleSerialMask) != MakeHandle(HandleKind::kIcon, 0)) return nullptr;
  uintptr_t serial = value & kHandleSerialMask;
  if (serial >= 32512 && serial <= 32767) return StockIcon(serial);
  if (serial > kDeclaredIconSerial && serial <= kDeclaredIconSerial + DeclaredIcons().size()) {
    return DeclaredIcons()[serial - kDeclaredIconSerial - 1];
  }
  return nullptr;
}

}  // namespace
}  // namespace platform

using namespace platform;

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
  // The program declares no cursors: only the stock ones load.
  if (instance != nullptr || !IsStockNumber(name)) return nullptr;
  return reinterpret_cast<HCURSOR>(MakeHandle(HandleKind::kCursor, reinterpret_cast<uintptr_t>(name)));
}

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name) {
  if (name == nullptr) return nullptr;
  if (instance == nullptr) {
    if (!IsStockNumber(name)) return nullptr;
    return reinterpret_cast<HICON>(MakeHandle(HandleKind::kIcon, reinterpret_cast<uintptr_t>(name)));
  }
  const IconImage* image = FindDeclaredIcon(instance, name);
  if (image == nullptr) return nullptr;
  std::vector<const IconImage*>& icons = DeclaredIcons();
  auto at = std::find(icons.begin(), icons.end(), image);
  if (at == icons.end()) at = icons.insert(icons.end(), image);
  return reinterpret_cast<HICON>(MakeHandle(HandleKind::kIcon, kDeclaredIconSerial + (at - icons.begin()) + 1));
}

BOOL WINAPI DrawIcon(HDC dc, int x, int y, HICON icon) {
  const IconImage* image = IconOf(icon);
  if (image == nullptr || dc == nullptr) return FALSE;
  for (int row = 0; row < image->height; ++row) {
    for (int column = 0; column < image->width; ++column) {
      uint32_t argb = image->pixels[static_cast<size_t>(row) * image->width + column];
      unsigned alpha = argb >> 24;
      if (alpha == 0) continue;
      COLORREF color = RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
      if (alpha < 255) {
        COLORREF under = GetPixel(dc, x + column, y + row);
        if (under == CLR_INVALID) continue;
        auto mix = [&](BYTE top, BYTE bottom) { return static_cast<BYTE>((top * alpha + bottom * (255 - alpha) + 127) / 255); };
        color = RGB(mix(GetRValue(color), GetRValue(under)), mix(GetGValue(color), GetGValue(under)),
                    mix(GetBValue(color), GetBValue(under)));
      }
      SetPixel(dc, x + column, y + row, color);
    }
  }
  return TRUE;
}
