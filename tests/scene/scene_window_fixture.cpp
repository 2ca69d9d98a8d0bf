#include "scene_window_fixture.h"

#include <filesystem>

#include "platform/clock.h"
#include "platform/testing.h"
#include "scene/scene_window.h"
#include "song_writer.h"

namespace scene_test {

namespace {

const char kSaverClass[] = "SceneTestSaver";

LRESULT CALLBACK StandInSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

void RegisterClasses() {
  // The static flag makes every later SceneHost skip registration; a failing RegisterClassA is not
  // checked.
  static bool registered = false;
  if (registered) return;
  registered = true;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA saverClass{};
  saverClass.lpfnWndProc = StandInSaverProc;
  saverClass.hInstance = instance;
  saverClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  saverClass.lpszClassName = kSaverClass;
  RegisterClassA(&saverClass);
  RegisterSceneWindowClass(instance);
}

}  // namespace

PackageContents ScenePackage(int imageCount, const std::vector<uint32_t>& colours) {
  PackageContents contents;
  contents.name = "Scene Test";
  contents.description = "pictures in flat colours";
  // The count is cut to one byte, so an imageCount of -3 is stored as 253.
  contents.settings[0] = uint8_t(imageCount);
  contents.settings[2] = 0;  // distance index 0
  // Colour 0 gives an empty picture, which writes an empty directory entry; any other colour gives
  // a flat picture of that colour.
  for (uint32_t colour : colours)
    contents.pictures.push_back(colour == 0 ? std::vector<uint8_t>() : ColourPicture(colour));
  return contents;
}

// Only the low three bytes are compared. For example, 0xE00000 against 0xD80505 differs by 8, 5
// and 5, which is within the default 12.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8) {
    int difference = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
    if (difference > tolerance || difference < -tolerance) return false;
  }
  return true;
}

SceneHost::SceneHost(int width, int height) : width_(width), height_(height), root_(width, height, 1000) {
  RegisterClasses();
}

SceneHost::~SceneHost() {
  DestroyScene();
  if (saver_ != nullptr) DestroyWindow(saver_);
  if (host_ != nullptr) DestroyWindow(host_);
}

void SceneHost::WriteSong(const std::string& name, double seconds) {
  std::string folder = std::filesystem::path(root_.packageFile()).parent_path().string();
  demo_songs::WriteWav(folder + "/" + name, demo_songs::Chimes(seconds, 22050, 0.25), 22050);
}

void SceneHost::RemovePackage() { std::filesystem::remove(root_.packageFile()); }

bool SceneHost::CreateScene() { return CreateSceneUnder(nullptr, WS_POPUP); }

bool SceneHost::CreatePreviewScene() {
  if (host_ == nullptr) {
    RECT screen{0, 0, width_, height_};
    host_ = platform::CreateForeignWindow(screen);
  }
  return CreateSceneUnder(host_, WS_CHILD);
}

bool SceneHost::CreateSceneUnder(HWND parent, DWORD saverStyle) {
  DestroyScene();
  // The saver is made only when none exists, so the style and parent of the first call stay. A
  // CreatePreviewScene after a CreateScene reuses the popup saver.
  if (saver_ == nullptr)
    saver_ = CreateWindowExA(0, kSaverClass, "Screen Saver", saverStyle | WS_VISIBLE, 0, 0, width_, height_,
                             parent, nullptr, GetModuleHandleA(nullptr), nullptr);
  scene_ = CreateWindowExA(0, kSceneWindowClass, "",
                           WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                           width_, height_, saver_, nullptr, GetModuleHandleA(nullptr), nullptr);
  return scene_ != nullptr;
}

void SceneHost::DestroyScene() {
  if (scene_ != nullptr) DestroyWindow(scene_);
  scene_ = nullptr;
  // Messages queued by the destruction are handled before the next creation or check.
  Drain();
}

void SceneHost::Drain() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
}

void SceneHost::Run(unsigned ms) {
  uint64_t end = platform::ClockNow() + ms;
  // A timer that ends the run, so the loop never waits past it.
  const UINT_PTR kStopTimer = 0x5CE4;
  HWND owner = saver_;
  // Example: Run(25) sets a 25 ms timer and ends when that timer arrives or the clock reaches
  // start+25, whichever comes first.
  SetTimer(owner, kStopTimer, ms, nullptr);
  MSG msg;
  while (platform::ClockNow() < end && GetMessageA(&msg, nullptr, 0, 0)) {
    // The stop timer is not dispatched. It only breaks the loop, so the saver's procedure never
    // sees it.
    if (msg.message == WM_TIMER && msg.hwnd == owner && msg.wParam == kStopTimer) break;
    DispatchMessageA(&msg);
  }
  KillTimer(owner, kStopTimer);
  Drain();
}

const Scene* SceneHost::state() const { return SceneOf(scene_); }

// The top byte is dropped so the results compare directly with 0xRRGGBB constants.
uint32_t SceneHost::Pixel(int x, int y) const { return platform::ScreenPixel(x, y) & 0xFFFFFF; }

}  // namespace scene_test
