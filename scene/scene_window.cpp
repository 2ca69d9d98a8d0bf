// The scene window's procedure: the creation builds a Scene record from the
// package (settings, songs, pictures, then the GL context, textures and
// solid list) and hangs it on the window; the size, paint, timer and palette
// messages work on that record; the destruction releases it.
#include "scene/scene_window.h"

#include "package/content_package.h"
#include "package/package_layout.h"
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

#include <cstring>
#include <new>

namespace {

// A scene window's record rides in its user data, from the start of its
// creation to the end of its destruction.
void AttachScene(HWND window, Scene* scene) {
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(scene));
}

// What the creation's parameters ask for (nothing without them).
SceneCreation CreationOf(const CREATESTRUCTA* create) {
  const auto* given = create != nullptr ? static_cast<const SceneCreation*>(create->lpCreateParams) : nullptr;
  return given != nullptr ? *given : SceneCreation{};
}

// The package the scene's pictures come from: the photo-set member named in
// the creation's parameters, else the saver's package itself, already open.
HFILE OpenPicturePackage(Scene& scene, HFILE package, const char* member) {
  if (member == nullptr || strlen(member) >= MAX_PATH) {
    memcpy(scene.picturePath, scene.packagePath, MAX_PATH);
    return package;
  }
  _lclose(package);
  strcpy(scene.picturePath, member);
  return _lopen(scene.picturePath, OF_READ | OF_SHARE_DENY_NONE);
}

// The loaded pictures into the slots' texture objects, and the solid list;
// the scene's context current.
void BuildSolid(Scene& scene, HWND window) {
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
}

// Drops the staged member: its prepared textures, and its texture objects
// (the scene's context current, or none left).
void DropStagedMember(Scene& scene) {
  for (int slot = 0; slot < kPictureSlots; ++slot) FreePreparedTexture(&scene.staged.texture[slot]);
  glDeleteTextures(kPictureSlots, scene.staged.object);
  scene.staged = Scene::StagedMember{};
}

// kScenePreparePictures: the candidates decode on a thread of their own,
// for this window's width and textures.
LRESULT PreparePictures(Scene& scene, HWND window, const PictureCandidates* candidates) {
  StopPicturePreparation(scene.preparation);
  scene.preparation = nullptr;
  HDC dc = GetDC(window);
  wglMakeCurrent(dc, scene.sceneContext);
  DropStagedMember(scene);
  // The largest texture the scene's context takes.
  GLint largest = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
  wglMakeCurrent(nullptr, nullptr);
  ReleaseDC(window, dc);
  if (candidates == nullptr) return FALSE;
  RECT client = {};
  GetClientRect(window, &client);
  scene.preparation =
      StartPicturePreparation(*candidates, client.right, SceneTextureEdgeLimit(scene, window), largest > 0 ? largest : 0);
  return scene.preparation != nullptr;
}

// A frame tick: once the preparation has ended, its result is taken and one
// slot a tick handed to OpenGL, so that no frame waits for a whole member.
void StageNextTexture(Scene& scene, HWND window) {
  Scene::StagedMember& staged = scene.staged;
  if (!staged.taken) {
    if (!PicturePreparationDone(scene.preparation)) return;
    staged.found = TakePreparedPictures(scene.preparation, staged.texture, &staged.settings, staged.path);
    scene.preparation = nullptr;
    staged.taken = true;
    return;
  }
  if (staged.found < 0 || staged.nextSlot >= kPictureSlots) return;
  int slot = staged.nextSlot++;
  staged.edge[slot] = staged.texture[slot].edge;
  if (staged.edge[slot] == 0) return;
  HDC dc = GetDC(window);
  wglMakeCurrent(dc, scene.sceneContext);
  staged.object[slot] = MakeTextureObjectFromPrepared(&staged.texture[slot]);
  wglMakeCurrent(nullptr, nullptr);
  ReleaseDC(window, dc);
}

// kSceneShowPrepared: the staged textures and settings in place of those
// shown, once every slot is in OpenGL. The context, the angles and the
// songs stay.
LRESULT ShowPrepared(Scene& scene, HWND window, WPARAM how) {
  Scene::StagedMember& staged = scene.staged;
  if (!staged.taken) return scene.preparation == nullptr ? kNoPreparation : kPreparationUnderWay;
  if (staged.found >= 0 && staged.nextSlot < kPictureSlots) return kPreparationUnderWay;
  if (how == kAskOnly) return kPreparationEnded;
  int found = staged.found;
  HDC dc = GetDC(window);
  wglMakeCurrent(dc, scene.sceneContext);
  if (found >= 0) {
    glDeleteLists(kSolidList, 1);
    glDeleteTextures(kPictureSlots, scene.textureObject);
    FreeLoadedPictures(scene.loading);
    ReleaseTexelCopies(scene);
    for (int slot = 0; slot < kPictureSlots; ++slot) {
      scene.textureObject[slot] = staged.object[slot];
      scene.textureEdge[slot] = staged.edge[slot];
      staged.object[slot] = 0;
    }
    scene.settings = staged.settings;
    memcpy(scene.picturePath, staged.path, MAX_PATH);
    buildSolidList(scene);
    SetFixedTextureState();
  }
  DropStagedMember(scene);
  wglMakeCurrent(nullptr, nullptr);
  ReleaseDC(window, dc);
  if (found < 0) return kPreparedNothing;
  InvalidateRect(window, nullptr, FALSE);
  return kPreparedShownFirst + found;
}

LRESULT CreateScene(HWND window, const CREATESTRUCTA* create) {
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
  SceneCreation creation = CreationOf(create);
  scene.screenHeight = creation.screenHeight;
  package = OpenPicturePackage(scene, package, creation.picturePackage);
  if (package == HFILE_ERROR) return -1;
  char* name = nullptr;
  LONG descriptionEnd = ReadSceneHeader(package, &scene.settings, &name);
  // Songs play only full-screen: the song start itself passes a preview by.
  StartSongs(window, scene.packagePath, name);
  FreePackageText(name);
  // The window's client width names the temporary picture file; pictures
  // far larger than the textures they become decode at a reduced scale.
  // They decode on the workers while this thread sets the window up.
  StartPackagePictures(scene.loading, window, scene.picturePath, package, descriptionEnd, scene.settings.imageCount,
                       SceneTextureEdgeLimit(scene, window));

  HDC dc = GetDC(window);
  // The scene goes on whatever the format setting answers: without a format
  // the window shows nothing useful but keeps its timer.
  SetScenePixelFormat(dc);
  scene.scenePalette = CreateScenePalette(dc);
  // The context is made once every picture is in, not while they decode: a
  // progressive photo holds all its coefficients while it decodes (55 MB
  // for 3840 x 2400), and the renderer's code generator, loaded with the
  // first context, would add its own 50 MB to that peak. Made after, the
  // peak is the steady state; the first frame comes about 0.1 s later.
  FinishPackagePictures(scene.loading);
  scene.sceneContext = wglCreateContext(dc);
  SelectPalette(dc, scene.scenePalette, FALSE);
  RealizePalette(dc);
  wglMakeCurrent(dc, scene.sceneContext);
  BuildSolid(scene, window);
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
  StopSongs(window);
  Scene* scene = SceneOf(window);
  if (scene == nullptr) return;
  AttachScene(window, nullptr);
  if (scene->frameTimer != 0) KillTimer(window, scene->frameTimer);
  // A decode under way stops within a few rows; staged textures go with
  // the context.
  StopPicturePreparation(scene->preparation);
  for (PreparedTexture& texture : scene->staged.texture) FreePreparedTexture(&texture);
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
      return CreateScene(window, reinterpret_cast<const CREATESTRUCTA*>(lParam));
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
      StageNextTexture(*scene, window);
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_QUERYNEWPALETTE:
      return RealizeScenePalette(*scene, window);
    case kScenePreparePictures:
      return PreparePictures(*scene, window, reinterpret_cast<const PictureCandidates*>(lParam));
    case kSceneShowPrepared:
      return ShowPrepared(*scene, window, wParam);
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
