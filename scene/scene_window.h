// The scene window: the child window of class "3DOpenGLWnd" in which the
// solid is rendered. The saver screen registers the class with
// SceneWindowProc and creates the window visible and disabled; it destroys
// it when the saver loses the focus and creates a new one when the focus
// returns, so everything the scene shows is built in every creation and
// released in every destruction.
//
// Each scene window holds its own state, a Scene record (scene_state.h):
// several can live at once, one a monitor. Every message that draws makes
// the record's `sceneContext` current on the window's device context and
// makes no context current again before it returns.
#pragma once

#include "win32.h"

struct Scene;

LRESULT CALLBACK SceneWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The record of the scene window `window`; null when `window` is no scene
// window, or one whose creation has not begun or whose destruction has
// ended (the record goes with the window).
Scene* SceneOf(HWND window);

constexpr char kSceneWindowClass[] = "3DOpenGLWnd";

// What the saver screen tells a scene window it creates (lpCreateParams; a
// null one asks for the saver's package on a screen as high as the window).
struct SceneCreation {
  // The photo-set member whose pictures to show (Windows-style), or null
  // for the saver's own package.
  const char* picturePackage = nullptr;
  // The height of the screen the scene shows on, banner line included; 0
  // for the window's own.
  int screenHeight = 0;
};

// Registers "3DOpenGLWnd" for `instance` as the saver screen does: no class
// style, the arrow cursor, the application icon, a black background.
// Registering twice is harmless; the result is RegisterClassA's.
ATOM RegisterSceneWindowClass(HINSTANCE instance);

// Gives `dc` the scene's pixel format: double-buffered RGBA in the display's
// depth with a 16-bit depth buffer. False when the display has none such.
bool SetScenePixelFormat(HDC dc);

// Sent by the saver screen to show the pictures of another package of the
// saver (a photo-set member) in the scene: lParam its path (const char*,
// Windows-style), or null for the saver's own package. The scene keeps its
// context, angles and songs. A package whose directory points at no JPEG
// stream is passed over without a decode. While the pictures decode (on
// the workers) the scene looks for input every few milliseconds: input for
// the close rules, or the scene's own end, gives the change up at once,
// and so does a decode longer than kPictureChangeTimeLimit. The answer:
constexpr UINT kSceneShowPictures = WM_USER + 1;
// a picture of the package loaded and the scene shows it;
constexpr LRESULT kPicturesShown = 1;
// none did, or not in time: the scene is as it was;
constexpr LRESULT kPicturesNotShown = 0;
// input came (or the scene went): the change was given up unfinished, the
// scene (if it is still there) is as it was, and the input waits.
constexpr LRESULT kPicturesInterrupted = 2;
// The longest a change's decode may take, on the layer's clock.
constexpr DWORD kPictureChangeTimeLimit = 10000;

// The frame timer's number on the scene window.
constexpr UINT_PTR kFrameTimerId = 1;
