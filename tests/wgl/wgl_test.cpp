// OpenGL through the wgl calls: pixel formats, contexts bound to windows,
// and SwapBuffers bringing the frame into the window's pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testing.h"
#include "tests/support/test_windows.h"

#include <GL/gl.h>

namespace {

using test_support::MakeWindow;

// The descriptor the scene asks for: double-buffered RGBA, 16-bit depth.
PIXELFORMATDESCRIPTOR SceneRequest(HDC dc) {
  // Zero-initialised, so every field not set below (stencil, alpha, accumulation) asks for none.
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  // Colour bits are planes times bits per pixel: for example, 1 plane of 32 bits gives 32. Under
  // the 8-bit setting the palettised test checks that this comes to 8.
  pfd.cColorBits = static_cast<BYTE>(GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL));
  pfd.cDepthBits = 16;
  pfd.iLayerType = PFD_MAIN_PLANE;
  return pfd;
}

// A window with its pixel format set and a context of its own.
struct GlWindow {
  HWND window;
  HDC dc;
  HGLRC context;
  // Members are initialised in declaration order, so window exists before GetDC needs it.
  GlWindow(int x, int y, int w, int h, HWND parent = nullptr) : window(MakeWindow(x, y, w, h, parent)), dc(GetDC(window)) {
    PIXELFORMATDESCRIPTOR pfd = SceneRequest(dc);
    // The format must be set before wglCreateContext, which returns null on a window with no
    // format. Tests check for a null context rather than this constructor.
    SetPixelFormat(dc, ChoosePixelFormat(dc, &pfd), &pfd);
    context = wglCreateContext(dc);
  }
  // Tears down in reverse order of construction, after first unbinding any current context.
  ~GlWindow() {
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    ReleaseDC(window, dc);
    DestroyWindow(window);
  }
};

// Masks off the top byte so that comparisons use 0xRRGGBB only, for example red as 0xFF0000.
uint32_t Screen(int x, int y) { return platform::ScreenPixel(x, y) & 0xFFFFFF; }

TEST(PixelFormat, TheSceneGetsADoubleBufferedFormatSetOnce) {
  HWND window = MakeWindow(0, 0, 16, 16);
  HDC dc = GetDC(window);
  PIXELFORMATDESCRIPTOR pfd = SceneRequest(dc);
  // With a null descriptor, DescribePixelFormat returns the number of formats. At least two are
  // needed for the later attempt to set a different index.
  int count = DescribePixelFormat(dc, 1, sizeof pfd, nullptr);
  EXPECT_GE(count, 2);
  int chosen = ChoosePixelFormat(dc, &pfd);
  ASSERT_GE(chosen, 1);
  PIXELFORMATDESCRIPTOR got{};
  // On success it also returns the format count, not the index asked for.
  EXPECT_EQ(DescribePixelFormat(dc, chosen, sizeof got, &got), count);
  EXPECT_NE(got.dwFlags & PFD_DOUBLEBUFFER, 0u);
  EXPECT_NE(got.dwFlags & PFD_SUPPORT_OPENGL, 0u);
  EXPECT_EQ(got.dwFlags & PFD_NEED_PALETTE, 0u);
  EXPECT_EQ(got.cColorBits, 32);
  EXPECT_GE(got.cDepthBits, 16);
  // An index one past the last is rejected with 0.
  EXPECT_EQ(DescribePixelFormat(dc, count + 1, sizeof got, &got), 0);
  EXPECT_EQ(GetPixelFormat(dc), 0);
  EXPECT_EQ(wglCreateContext(dc), nullptr) << "no context before the format is set";
  EXPECT_TRUE(SetPixelFormat(dc, chosen, &pfd));
  EXPECT_EQ(GetPixelFormat(dc), chosen);
  // Picks a valid index other than the chosen one: 2 when chosen is 1, otherwise 1.
  int other = chosen == 1 ? 2 : 1;
  EXPECT_FALSE(SetPixelFormat(dc, other, &pfd)) << "a window's format is set once";
  // A second DC from the same window sees the format, so the format is kept on the window, not on
  // the DC.
  HDC again = GetDC(window);
  EXPECT_EQ(GetPixelFormat(again), chosen) << "the format belongs to the window";
  ReleaseDC(window, again);
  ReleaseDC(window, dc);
}

TEST(PixelFormat, AnEightBitDisplayOffersThePalettisedFormat) {
  // Set before the window and DC are made so that the device reports 8 bits; the third argument
  // overwrites any value already there.
  setenv("GLIMMER_PIXEL_FORMAT", "8", 1);
  HWND window = MakeWindow(0, 0, 16, 16);
  HDC dc = GetDC(window);
  PIXELFORMATDESCRIPTOR pfd = SceneRequest(dc);
  EXPECT_EQ(pfd.cColorBits, 8);
  PIXELFORMATDESCRIPTOR got{};
  DescribePixelFormat(dc, ChoosePixelFormat(dc, &pfd), sizeof got, &got);
  EXPECT_NE(got.dwFlags & PFD_NEED_PALETTE, 0u);
  EXPECT_EQ(got.cColorBits, 8);
  // Red takes bits 0 to 2, green bits 3 to 5 and blue bits 6 and 7: 3 + 3 + 2 = 8.
  EXPECT_EQ(got.cRedBits, 3);
  EXPECT_EQ(got.cRedShift, 0);
  EXPECT_EQ(got.cGreenBits, 3);
  EXPECT_EQ(got.cGreenShift, 3);
  EXPECT_EQ(got.cBlueBits, 2);
  EXPECT_EQ(got.cBlueShift, 6);
  EXPECT_GE(got.cDepthBits, 16);
  ReleaseDC(window, dc);
  unsetenv("GLIMMER_PIXEL_FORMAT");
}

TEST(Wgl, ATriangleAppearsInTheWindowAfterSwapBuffers) {
  // The window sits at (4,4) and is 64 by 48, so screen points below are window points plus 4.
  GlWindow gl(4, 4, 64, 48);
  ASSERT_NE(gl.context, nullptr);
  ASSERT_TRUE(wglMakeCurrent(gl.dc, gl.context));
  EXPECT_EQ(wglGetCurrentContext(), gl.context);
  EXPECT_EQ(wglGetCurrentDC(), gl.dc);
  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  // GL_MAX_TEXTURE_SIZE is only answered with a current context, hence the make-current checks
  // first.
  EXPECT_GE(maxTexture, 1024);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The lower-left half of the window, in green.
  glColor3f(0, 1, 0);
  glBegin(GL_TRIANGLES);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(-1, 1);
  glEnd();
  // The window centre (32,24) is drawn only in the back buffer, so it is not yet red on screen.
  EXPECT_NE(Screen(4 + 32, 4 + 24), 0xFF0000u) << "nothing shows before the swap";
  EXPECT_TRUE(SwapBuffers(gl.dc));
  EXPECT_EQ(Screen(4 + 2, 4 + 45), 0x00FF00u) << "bottom left";
  EXPECT_EQ(Screen(4 + 61, 4 + 2), 0xFF0000u) << "top right";
  // Window pixel (40,10) maps to normalised x ≈ 0.27 and y ≈ 0.56. Their sum is above 0, outside
  // the triangle x + y < 0, so the pixel keeps the red clear colour.
  EXPECT_EQ(Screen(4 + 40, 4 + 10), 0xFF0000u) << "above the diagonal";
  EXPECT_EQ(Screen(4 + 20, 4 + 40), 0x00FF00u) << "below the diagonal";
  // (3,3) is just above and left of the window, and (68,24) is just right of its last column, 67.
  EXPECT_EQ(Screen(3, 3), 0u) << "outside the window";
  EXPECT_EQ(Screen(4 + 64, 4 + 20), 0u);
  EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
  EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

// The buffers a context renders into are the ones its window's format
// describes: a 16-bit depth request gets a 16-bit depth buffer.
TEST(Wgl, TheContextHasTheDepthBitsOfItsFormat) {
  struct Case {
    BYTE depth;
    BYTE stencil;
  };
  // Two requests, with depth and stencil set together: 16 with none, and 24 with 8.
  const Case cases[] = {{16, 0}, {24, 8}};
  for (const Case& c : cases) {
    HWND window = MakeWindow(0, 0, 16, 16);
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR pfd = SceneRequest(dc);
    pfd.cDepthBits = c.depth;
    pfd.cStencilBits = c.stencil;
    int chosen = ChoosePixelFormat(dc, &pfd);
    PIXELFORMATDESCRIPTOR described{};
    DescribePixelFormat(dc, chosen, sizeof described, &described);
    // This stops the case early when the chosen format does not have exactly the depth asked for.
    ASSERT_EQ(described.cDepthBits, c.depth);
    ASSERT_TRUE(SetPixelFormat(dc, chosen, &pfd));
    HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    GLint depth = 0, stencil = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    EXPECT_EQ(depth, c.depth) << "asked for " << int(c.depth);
    EXPECT_EQ(stencil, c.stencil) << "asked for " << int(c.depth);
    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    ReleaseDC(window, dc);
    DestroyWindow(window);
  }
}

TEST(Wgl, TwoWindowsKeepTheirOwnContexts) {
  // a covers screen x 0 to 19 and b covers x 30 to 49, so (10,10) samples a and (40,10) samples b.
  GlWindow a(0, 0, 20, 20), b(30, 0, 20, 20);
  ASSERT_NE(a.context, nullptr);
  ASSERT_NE(b.context, nullptr);
  ASSERT_TRUE(wglMakeCurrent(a.dc, a.context));
  // Clear colour is per-context state: a's blue must survive b's yellow.
  glClearColor(0, 0, 1, 1);
  ASSERT_TRUE(wglMakeCurrent(b.dc, b.context));
  glClearColor(1, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Back to a: its own clear colour is still set.
  ASSERT_TRUE(wglMakeCurrent(a.dc, a.context));
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_TRUE(SwapBuffers(a.dc));
  // b's frame is swapped while a's context is current, and a stays current.
  EXPECT_TRUE(SwapBuffers(b.dc));
  EXPECT_EQ(wglGetCurrentContext(), a.context);
  EXPECT_EQ(Screen(10, 10), 0x0000FFu);
  EXPECT_EQ(Screen(40, 10), 0xFFFF00u);
}

TEST(Wgl, TheFrameFollowsTheWindowsSize) {
  GlWindow gl(0, 0, 10, 10);
  ASSERT_TRUE(wglMakeCurrent(gl.dc, gl.context));
  glClearColor(0, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  SwapBuffers(gl.dc);
  // (15,15) is outside the 10 by 10 window, so nothing drawn reaches it.
  EXPECT_EQ(Screen(15, 15), 0u);
  // FALSE skips the repaint; the frame grows to 30 by 20 only through the next clear and swap.
  MoveWindow(gl.window, 0, 0, 30, 20, FALSE);
  ASSERT_TRUE(wglMakeCurrent(gl.dc, gl.context));
  // The viewport does not follow the window by itself. Set to 30 by 20, the last pixel is (29,19),
  // and (30,19) lies outside.
  glViewport(0, 0, 30, 20);
  glClear(GL_COLOR_BUFFER_BIT);
  SwapBuffers(gl.dc);
  EXPECT_EQ(Screen(29, 19), 0x00FFFFu);
  EXPECT_EQ(Screen(30, 19), 0u);
}

// A frame read back into the store after a whole first one: only the box
// the swap hint names is read (outside it the program promised no change),
// and where GDI drew over the frame's place the next frame is read whole.
TEST(Wgl, AHintedSwapReadsItsBoxUntilGdiDrawsOverTheFrame) {
  // The child fills the parent exactly, so filling the parent with GDI covers the whole frame's
  // place.
  HWND parent = MakeWindow(0, 0, 64, 48);
  {
    // The inner block destroys the GL window before its parent.
    GlWindow gl(0, 0, 64, 48, parent);
    // Through void (*)(), the type that stands for any function.
    auto hint = reinterpret_cast<void(APIENTRY*)(int, int, int, int)>(
        reinterpret_cast<void (*)()>(wglGetProcAddress("glAddSwapHintRectWIN")));
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(wglMakeCurrent(gl.dc, gl.context));
    // Box (8,8,16,16) in a 48-row window covers columns 8 to 23 and rows from the top 48-8-16 = 24
    // to 39. So (10,30) is inside and (60,2) is outside.
    auto frame = [&](float red, float green, float blue) {
      glClearColor(red, green, blue, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      hint(8, 8, 16, 16);  // from the bottom left: store rows 24 to 39
      EXPECT_TRUE(SwapBuffers(gl.dc));
    };
    frame(1, 0, 0);
    EXPECT_EQ(Screen(60, 2), 0xFF0000u) << "the first frame is read whole";
    frame(0, 0, 1);
    EXPECT_EQ(Screen(10, 30), 0x0000FFu) << "inside the box";
    EXPECT_EQ(Screen(60, 2), 0xFF0000u) << "outside the box the store keeps the frame before";
    HDC dc = GetDC(parent);
    RECT all{0, 0, 64, 48};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(parent, dc);
    // This confirms the white fill really reached the screen before the next frame is judged.
    ASSERT_EQ(Screen(60, 2), 0xFFFFFFu);
    frame(0, 1, 0);
    EXPECT_EQ(Screen(60, 2), 0x00FF00u) << "GDI drew over the frame: it is read whole";
    EXPECT_EQ(Screen(10, 30), 0x00FF00u);
  }
  DestroyWindow(parent);
}

TEST(Wgl, StaleAndUnboundHandlesFail) {
  GlWindow gl(0, 0, 8, 8);
  // A memory DC belongs to no window, so every GL call on it below is refused.
  HDC memory = CreateCompatibleDC(nullptr);
  EXPECT_FALSE(wglMakeCurrent(memory, gl.context)) << "contexts draw into windows";
  EXPECT_EQ(wglCreateContext(memory), nullptr);
  EXPECT_FALSE(SwapBuffers(memory));
  DeleteDC(memory);
  EXPECT_FALSE(SwapBuffers(gl.dc)) << "nothing drawn yet";
  // A second context on the same window DC, used to test deletion while current.
  HGLRC extra = wglCreateContext(gl.dc);
  ASSERT_TRUE(wglMakeCurrent(gl.dc, extra));
  EXPECT_TRUE(wglDeleteContext(extra));
  EXPECT_EQ(wglGetCurrentContext(), nullptr) << "deleting the current context releases it";
  // A handle that has already been deleted is refused on a second delete and on make-current.
  EXPECT_FALSE(wglDeleteContext(extra));
  EXPECT_FALSE(wglMakeCurrent(gl.dc, extra));
  // No context is current here, which was checked above.
  EXPECT_NE(wglGetProcAddress("glBindBuffer"), nullptr);
}

}  // namespace
