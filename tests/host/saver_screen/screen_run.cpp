/*
 * Sets up and drives one saver run for the tests, then reads back what it put on the screen.
 * ScreenRun writes the package into its root and schedules test actions on the virtual clock
 * relative to base_. Run adds a timed close, then blocks in RunSaver, optionally inside a host
 * window. Again resets the global saverHost between runs. The screen and pixel helpers read the
 * live saver window's records and the composed screen, and MeasureText and LeadingBlank lay out
 * text with a scaled default font.
 */
#include "screen_run.h"

#include <gtest/gtest.h>

#include "host/saver_host.h"
#include "platform/clock.h"
#include "platform/scheduler.h"
#include "platform/testing.h"

namespace saver_test {

PackageContents PanelPackage(const std::string& banner, uint32_t rgb) {
  PackageContents contents;
  contents.name = "Saver Screen Test";
  contents.description = "a flat panel and a banner";
  contents.banner = banner;
  contents.settings[0] = 1;  // one picture: a panel
  contents.settings[2] = 0;  // the nearest distance
  contents.pictures.push_back(ColourPicture(rgb));
  return contents;
}

ScreenRun::ScreenRun(int width, int height) : width_(width), height_(height), root_(width, height, kStart) {
  // Again keeps this handle across its reset, because unregistering the window class needs it.
  saverHost.saverInstance = GetModuleHandleA(nullptr);
}

// Times are absolute on the virtual clock: on a first run, At(500, f) fires at 1000 + 500 = 1500.
void ScreenRun::At(uint64_t ms, std::function<void()> action) { platform::ScheduleEvent(base_ + ms, action); }

void ScreenRun::Again() {
  HINSTANCE instance = saverHost.saverInstance;
  // Everything except the instance handle goes back to its default, so a second run starts from
  // fresh host state.
  saverHost = SaverHost{};
  saverHost.saverInstance = instance;
  // A Win32 class can be registered only once, so it is removed here to let the next RunSaver
  // register it again.
  UnregisterClassA(kSaverClassName, instance);
  base_ = platform::ClockNow();
}

int ScreenRun::Run(uint64_t endMs, bool preview) {
  // The close must be scheduled before RunSaver, since RunSaver does not return until the saver
  // ends; IsWindow covers a saver that has already closed.
  At(endMs, [] {
    if (IsWindow(saverHost.saverWindow)) PostMessageA(saverHost.saverWindow, WM_CLOSE, 0, 0);
  });
  HWND host = nullptr;
  if (preview) host = platform::CreateForeignWindow(RECT{0, 0, width_, height_});
  int result = RunSaver(host);
  if (host != nullptr) DestroyWindow(host);
  return result;
}

const SaverScreen& Screen(size_t index) {
  // ADD_FAILURE does not stop the test, so the caller still needs a valid reference to use.
  static const SaverScreen none;
  const SaverScreens* record = SaverScreensOf(saverHost.saverWindow);
  if (record == nullptr || index >= record->screens.size()) {
    ADD_FAILURE() << "no saver screen " << index;
    return none;
  }
  return record->screens[index];
}

size_t ScreenCount() {
  const SaverScreens* record = SaverScreensOf(saverHost.saverWindow);
  return record != nullptr ? record->screens.size() : 0;
}

uint32_t Pixel(int x, int y) { return platform::ScreenPixel(x, y) & 0xFFFFFF; }

bool Lit(uint32_t rgb, int least) {
  // 0x808080 is lit (each channel is 128, at least 96), while 0xC00000 is not, because it is not
  // grey.
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  return r == g && g == b && r >= least;
}

int LeftmostLit(int top, int bottom, int width) {
  // The scan goes column by column, so the first hit is the leftmost lit column.
  for (int x = 0; x < width; ++x)
    for (int y = top; y < bottom; ++y)
      if (Lit(Pixel(x, y))) return x;
  return -1;
}

namespace {

// The default font `scale` times as high, selected into `dc` while it lives.
class ScaledFontIn {
 public:
  ScaledFontIn(HDC dc, int scale) : dc_(dc) {
    // With scale 1, font_ stays null, so the destructor restores nothing.
    if (scale == 1) return;
    LOGFONTA font{};
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof font, &font);
    font.lfHeight *= scale;
    font_ = CreateFontIndirectA(&font);
    kept_ = SelectObject(dc, font_);
  }
  ~ScaledFontIn() {
    if (font_ == nullptr) return;
    SelectObject(dc_, kept_);
    DeleteObject(font_);
  }
  ScaledFontIn(const ScaledFontIn&) = delete;
  ScaledFontIn& operator=(const ScaledFontIn&) = delete;

 private:
  HDC dc_;
  HFONT font_ = nullptr;
  HGDIOBJ kept_ = nullptr;
};

}  // namespace

TextSize MeasureText(const std::string& text, int scale) {
  HDC dc = GetDC(nullptr);
  RECT rect{0, 0, 0, 0};
  int height = 0;
  {
    ScaledFontIn font(dc, scale);
    // DT_CALCRECT only measures: it fills rect without drawing, and the return value is the line
    // height.
    height = DrawTextA(dc, text.data(), int(text.size()), &rect,
                       DT_CALCRECT | DT_NOPREFIX | DT_EXTERNALLEADING | DT_NOCLIP | DT_SINGLELINE);
  }
  ReleaseDC(nullptr, dc);
  return TextSize{rect.right, height};
}

int LeadingBlank(const std::string& text, int scale) {
  TextSize size = MeasureText(text, scale);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size.width;
  // A negative height gives a top-down DIB, so row y starts at y * width.
  info.bmiHeader.biHeight = -size.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SetBkColor(memory, RGB(0, 0, 0));
  // White on black turns anti-aliased edges into grey levels, which is what Lit tests for.
  SetTextColor(memory, RGB(255, 255, 255));
  RECT at{0, 0, 0, 0};
  {
    ScaledFontIn font(memory, scale);
    DrawTextA(memory, text.data(), int(text.size()), &at, DT_NOPREFIX | DT_EXTERNALLEADING | DT_NOCLIP | DT_SINGLELINE);
  }
  const uint32_t* pixels = static_cast<const uint32_t*>(bits);
  int first = -1;
  // The first < 0 test ends the outer loop, because the break only leaves the inner one.
  for (int x = 0; x < size.width && first < 0; ++x)
    for (int y = 0; y < size.height; ++y)
      if (Lit(pixels[size_t(y) * size.width + x] & 0xFFFFFF)) {
        first = x;
        break;
      }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return first;
}

}  // namespace saver_test
