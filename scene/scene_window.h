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

// A photo set's next member, made ready ahead of its step and swapped in
// without the window thread waiting for a decode (scene/picture_preparation.h).
//
// Sent to start preparing: lParam a const PictureCandidates* (the packages
// to try, in order), copied. A preparation under way or not yet taken is
// stopped and replaced. TRUE when it started.
constexpr UINT kScenePreparePictures = WM_USER + 1;
// Sent to swap the prepared pictures in: wParam 0 swaps them in when the
// preparation has ended; wParam kAskOnly only tells how it stands. The
// scene keeps its context, angles and songs. The answer:
constexpr UINT kSceneShowPrepared = WM_USER + 2;
constexpr WPARAM kAskOnly = 1;
// no preparation;
constexpr LRESULT kNoPreparation = 0;
// still decoding (nothing changed);
constexpr LRESULT kPreparationUnderWay = 1;
// (kAskOnly) ended, not yet taken;
constexpr LRESULT kPreparationEnded = 2;
// ended with no candidate that showed a picture: the scene is as it was and
// the preparation gone;
constexpr LRESULT kPreparedNothing = 3;
// the scene shows candidate (answer - kPreparedShownFirst).
constexpr LRESULT kPreparedShownFirst = 16;

// The frame timer's number on the scene window.
constexpr UINT_PTR kFrameTimerId = 1;
