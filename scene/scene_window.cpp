// The scene window's procedure: the creation builds a Scene record from the
// package (settings, songs, pictures, then the GL context, textures and
// solid list) and hangs it on the window; the size, paint, timer and palette
// messages work on that record; the destruction releases it.
#include "scene/scene_window.h"

#include "package/content_package.h"
#include "package/picture_loading.h"
#include "scene/drawn_box.h"
#include "scene/fixed_state.h"
#include "scene/frame.h"
#include "scene/palette.h"
#include "scene/scene_state.h"
#include "scene/solid_list.h"
#include "scene/textures.h"
#include "songs/songs.h"

#include <GL/gl.h>

#include <new>

namespace {

// A scene window's record rides in its user data, from the start of its
// creation to the end of its destruction.
void AttachScene(HWND window, Scene* scene) {
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(scene));
}

LRESULT CreateScene(HWND window) {
  // Every creation starts from a fresh record: nothing of an earlier scene
  // window carries over, and the destruction that follows a refused
  // creation finds only what this one made.
  Scene* record = new (std::nothrow) Scene{};
  if (record == nullptr) return -1;
  AttachScene(window, record);
  Scene& scene = *record;
  RuntimeSrand(GetTickCount());
  scene.tiltAngle = DWORD(RuntimeRand() % 360);

  HINSTANCE instance = reinterpret_cast<HINSTANCE>(intptr_t(GetWindowLongA(window, GWL_HINSTANCE)));
  HFILE package = OpenContentPackage(instance, scene.packagePath);
  if (package == HFILE_ERROR) return -1;
  ReadSceneSettings(package, &scene.settings);
  char* name = ReadSaverName(package);
  LONG descriptionEnd = SkipPackageText(package);
  // Songs play only full-screen: the song start itself passes a preview by.
  StartSongs(window, scene.packagePath, name);
  FreePackageText(name);
  // The window's client width names the temporary picture file; pictures
  // far larger than the textures they become decode at a reduced scale.
  LoadPackagePictures(scene.loading, window, scene.packagePath, package, descriptionEnd, scene.settings.imageCount,
                      TextureEdgeLimit(window));

  HDC dc = GetDC(window);
  // The scene goes on whatever the format setting answers: without a format
  // the window shows nothing useful but keeps its timer.
  SetScenePixelFormat(dc);
  scene.scenePalette = CreateScenePalette(dc);
  scene.sceneContext = wglCreateContext(dc);
  SelectPalette(dc, scene.scenePalette, FALSE);
  RealizePalette(dc);
  wglMakeCurrent(dc, scene.sceneContext);
  SetTextureUploadState();
  // Each picture the solid shows goes into its texture object as soon as
  // its texture is made, and its texel copy goes: at most one picture is
  // ever held twice.
  for (int slot = 0; slot < UsedPictureSlots(scene); ++slot) {
    if (scene.loading.pictureDib[slot] == nullptr) continue;
    MakeTexture(scene, window, slot);
    FillOpaqueAlpha(scene);
    if (slot < SolidSlotCount(scene)) MakeTextureObject(scene, slot);
  }
  buildSolidList(scene);
  ReleaseTexelCopies(scene);
  wglMakeCurrent(nullptr, nullptr);
  ReleaseDC(window, dc);

  dc = GetDC(window);
  wglMakeCurrent(dc, scene.sceneContext);
  SetFixedTextureState();
  wglMakeCurrent(nullptr, nullptr);
  ReleaseDC(window, dc);

  scene.frameTimer = SetTimer(window, kFrameTimerId, FrameInterval(scene.settings.slowTimer), nullptr);
  return 0;
}

// Releases what the record holds (a refused creation holds little), then
// the record.
void DestroyScene(HWND window) {
  StopSongs();
  Scene* scene = SceneOf(window);
  if (scene == nullptr) return;
  AttachScene(window, nullptr);
  if (scene->frameTimer != 0) KillTimer(window, scene->frameTimer);
  wglMakeCurrent(nullptr, nullptr);
  // The solid list and the slots' texture objects go with the context.
  if (scene->sceneContext != nullptr) wglDeleteContext(scene->sceneContext);
  if (scene->scenePalette != nullptr) DeleteObject(scene->scenePalette);
  FreeLoadedPictures(scene->loading);
  ReleaseTexelCopies(*scene);
  delete scene;
}

void SizeScene(const Scene& scene, HWND window, LPARAM lParam) {
  HDC dc = GetDC(window);
  wglMakeCurrent(dc, scene.sceneContext);
  SetSceneProjection(LOWORD(lParam), HIWORD(lParam));
  wglMakeCurrent(nullptr, nullptr);
  ReleaseDC(window, dc);
  InvalidateRect(window, nullptr, TRUE);
}

void PaintScene(Scene& scene, HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  HPALETTE kept = SelectPalette(dc, scene.scenePalette, FALSE);
  RealizePalette(dc);
  wglMakeCurrent(dc, scene.sceneContext);
  HintChangedBox(scene, DrawSceneFrame(scene));
  SwapBuffers(dc);
  SelectPalette(dc, kept, TRUE);
  wglMakeCurrent(nullptr, nullptr);
  EndPaint(window, &paint);
}

LRESULT RealizeScenePalette(const Scene& scene, HWND window) {
  HDC dc = GetDC(window);
  HPALETTE kept = SelectPalette(dc, scene.scenePalette, FALSE);
  UINT realized = RealizePalette(dc);
  wglMakeCurrent(dc, scene.sceneContext);
  wglMakeCurrent(nullptr, nullptr);
  SelectPalette(dc, kept, TRUE);
  ReleaseDC(window, dc);
  if (realized != 0) InvalidateRect(window, nullptr, TRUE);
  return LRESULT(realized);
}

}  // namespace

bool SetScenePixelFormat(HDC dc) {
  PIXELFORMATDESCRIPTOR wanted{};
  wanted.nSize = sizeof wanted;
  wanted.nVersion = 1;
  wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  wanted.iPixelType = PFD_TYPE_RGBA;
  wanted.cColorBits = BYTE(GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL));
  wanted.cDepthBits = 16;
  wanted.iLayerType = PFD_MAIN_PLANE;
  return SetPixelFormat(dc, ChoosePixelFormat(dc, &wanted), &wanted) != FALSE;
}

Scene* SceneOf(HWND window) {
  // Another class's window may keep anything in its user data.
  if (GetWindowLongPtrA(window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(SceneWindowProc)) return nullptr;
  return reinterpret_cast<Scene*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

LRESULT CALLBACK SceneWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return CreateScene(window);
    case WM_DESTROY:
      DestroyScene(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the frame covers the whole window
    case MM_MCINOTIFY:
      // The next song after a successful end; never the default procedure.
      return AdvanceSongs(wParam);
  }
  // The rest draws the scene: a window without one (before its creation)
  // leaves them to the default procedure.
  Scene* scene = SceneOf(window);
  if (scene == nullptr) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_SIZE:
      SizeScene(*scene, window, lParam);
      return 0;
    case WM_PAINT:
      PaintScene(*scene, window);
      return 0;
    case WM_TIMER:
      AdvanceSceneAngles(*scene);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_QUERYNEWPALETTE:
      return RealizeScenePalette(*scene, window);
    case WM_PALETTECHANGED:
      // A change the scene window caused itself needs no answer.
      if (reinterpret_cast<HWND>(wParam) == window) break;
      return RealizeScenePalette(*scene, window);
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterSceneWindowClass(HINSTANCE instance) {
  WNDCLASSA sceneClass{};
  sceneClass.style = 0;
  sceneClass.lpfnWndProc = SceneWindowProc;
  sceneClass.hInstance = instance;
  sceneClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
  sceneClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  sceneClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  sceneClass.lpszClassName = kSceneWindowClass;
  return RegisterClassA(&sceneClass);
}
