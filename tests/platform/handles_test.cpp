// The layer's handles: every kind of object the layer hands out a handle
// for, each handle given to the calls of every other kind and, once its
// object is gone, to the calls of its own kind. Each answers with the
// platform's failure result and touches no other object.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/live_objects.h"
#include "platform/modules.h"
#include "scene/scene_window.h"
#include "song_writer.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/test_windows.h"
#include "win32.h"

namespace {

using test_support::MakeWindow;

INT_PTR WINAPI Answer() { return 7; }

enum Kind { kWindow, kDc, kGdi, kGl, kMci, kFile, kSearch, kKey, kModule, kMemory, kKinds };
const char* const kKindNames[kKinds] = {"window", "device context", "GDI object", "GL context", "MCI device",
                                        "file",   "search",         "registry key", "module", "global memory"};

// One object of every kind, and a window with a GL pixel format whose
// device context the probes that need one use.
class Handles : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("GLIMMER_REGISTRY", scratch.Host("user.reg").c_str(), 1);
    scratch.Write("a.txt", "a");
    scratch.Write("b.txt", "b");
    ASSERT_TRUE(demo_songs::WriteWav(scratch.Host("tone.wav"), std::vector<int16_t>(2205, 0), 22050));
    static const platform::ModuleExport kExports[] = {{"Answer", Answer}};
    platform::RegisterLayerModule("HANDLES.DLL", kExports, 1);

    glWindow = MakeWindow(0, 0, 32, 32);
    glDc = GetDC(glWindow);
    ASSERT_TRUE(SetScenePixelFormat(glDc));
    memoryDc = CreateCompatibleDC(nullptr);
    ASSERT_NE(memoryDc, nullptr);

    HWND window = MakeWindow(40, 0, 16, 16);
    HDC dc = GetDC(window);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    HGLRC gl = wglCreateContext(glDc);
    MCI_OPEN_PARMSA open{};
    std::string tone = scratch.Windows("tone.wav");
    open.lpstrElementName = tone.c_str();
    ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_ELEMENT, reinterpret_cast<DWORD_PTR>(&open)), 0u);
    HFILE file = _lopen(scratch.Windows("a.txt").c_str(), OF_READ);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(scratch.Windows("*.txt").c_str(), &found);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Handles", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    HMODULE module = LoadLibraryA("HANDLES.DLL");
    HGLOBAL memory = GlobalAlloc(GMEM_FIXED, 16);

    handles[kWindow] = reinterpret_cast<uintptr_t>(window);
    handles[kDc] = reinterpret_cast<uintptr_t>(dc);
    handles[kGdi] = reinterpret_cast<uintptr_t>(brush);
    handles[kGl] = reinterpret_cast<uintptr_t>(gl);
    handles[kMci] = open.wDeviceID;
    handles[kFile] = static_cast<uintptr_t>(static_cast<unsigned>(file));
    handles[kSearch] = reinterpret_cast<uintptr_t>(search);
    handles[kKey] = reinterpret_cast<uintptr_t>(key);
    handles[kModule] = reinterpret_cast<uintptr_t>(module);
    handles[kMemory] = reinterpret_cast<uintptr_t>(memory);
    for (int kind = 0; kind < kKinds; ++kind) {
      ASSERT_NE(handles[kind], 0u) << kKindNames[kind];
      ASSERT_NE(handles[kind], static_cast<uintptr_t>(static_cast<unsigned>(HFILE_ERROR))) << kKindNames[kind];
    }
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
  }

  void TearDown() override {
    wglMakeCurrent(nullptr, nullptr);
    // What the test left standing goes too, so the run ends with nothing held.
    for (int kind = 0; kind < kKinds; ++kind) {
      if (!released[kind]) Release(kind);
    }
    DeleteDC(memoryDc);
    ReleaseDC(glWindow, glDc);
    DestroyWindow(glWindow);
  }

  // Whether the call of `kind` on `handle` failed cleanly.
  bool Refuses(int kind, uintptr_t handle) {
    char byte;
    WIN32_FIND_DATAA data;
    switch (kind) {
      case kWindow: return !IsWindow(reinterpret_cast<HWND>(handle));
      case kDc: return ReleaseDC(glWindow, reinterpret_cast<HDC>(handle)) == 0;
      case kGdi: return SelectObject(memoryDc, reinterpret_cast<HGDIOBJ>(handle)) == nullptr;
      case kGl: return !wglMakeCurrent(glDc, reinterpret_cast<HGLRC>(handle));
      case kMci:
        return mciSendCommandA(static_cast<MCIDEVICEID>(handle), MCI_STOP, 0, 0) == MCIERR_INVALID_DEVICE_ID;
      case kFile: return _lread(static_cast<HFILE>(handle), &byte, 1) == static_cast<UINT>(HFILE_ERROR);
      case kSearch: return !FindNextFileA(reinterpret_cast<HANDLE>(handle), &data);
      case kKey: return RegCloseKey(reinterpret_cast<HKEY>(handle)) != ERROR_SUCCESS;
      case kModule: return !FreeLibrary(reinterpret_cast<HMODULE>(handle));
      case kMemory: return GlobalLock(reinterpret_cast<HGLOBAL>(handle)) == nullptr;
    }
    return false;
  }

  // Ends the object of `kind`; true when its own call took it.
  bool Release(int kind) {
    released[kind] = true;
    uintptr_t h = handles[kind];
    switch (kind) {
      case kWindow: return DestroyWindow(reinterpret_cast<HWND>(h));
      case kDc: return ReleaseDC(glWindow, reinterpret_cast<HDC>(h)) == 1;
      case kGdi: return DeleteObject(reinterpret_cast<HGDIOBJ>(h));
      case kGl: return wglDeleteContext(reinterpret_cast<HGLRC>(h));
      case kMci: return mciSendCommandA(static_cast<MCIDEVICEID>(h), MCI_CLOSE, 0, 0) == 0;
      case kFile: return _lclose(static_cast<HFILE>(h)) == 0;
      case kSearch: return FindClose(reinterpret_cast<HANDLE>(h));
      case kKey: return RegCloseKey(reinterpret_cast<HKEY>(h)) == ERROR_SUCCESS;
      case kModule: return FreeLibrary(reinterpret_cast<HMODULE>(h));
      case kMemory: return GlobalFree(reinterpret_cast<HGLOBAL>(h)) == nullptr;
    }
    return false;
  }

  ScratchFolder scratch;
  HWND glWindow = nullptr;
  HDC glDc = nullptr;
  HDC memoryDc = nullptr;
  uintptr_t handles[kKinds] = {};
  bool released[kKinds] = {};
};

TEST_F(Handles, NoTwoObjectsShareAHandle) {
  std::set<uintptr_t> distinct(std::begin(handles), std::end(handles));
  distinct.insert(reinterpret_cast<uintptr_t>(glWindow));
  distinct.insert(reinterpret_cast<uintptr_t>(glDc));
  distinct.insert(reinterpret_cast<uintptr_t>(memoryDc));
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kKinds) + 3);
}

TEST_F(Handles, EachKindsCallsRefuseEveryOtherKindAndTheirOwnOnceStale) {
  for (int call = 0; call < kKinds; ++call) {
    for (int kind = 0; kind < kKinds; ++kind) {
      if (kind != call) {
        EXPECT_TRUE(Refuses(call, handles[kind])) << kKindNames[kind] << " given to the calls of a "
                                                  << kKindNames[call];
      }
    }
  }
  // Every object is still whole: its own release takes it.
  for (int kind = 0; kind < kKinds; ++kind) EXPECT_TRUE(Release(kind)) << kKindNames[kind];
  for (int kind = 0; kind < kKinds; ++kind) {
    if (kind == kMemory) continue;  // a freed block's address is the C library's to give out again
    EXPECT_TRUE(Refuses(kind, handles[kind])) << "a stale " << kKindNames[kind];
  }
}

// The live count each kind's handles are counted in (global memory blocks
// are the C library's, not handles of the scheme).
int platform::LiveObjects::* const kLiveCount[kKinds] = {
    &platform::LiveObjects::windows,    &platform::LiveObjects::deviceContexts, &platform::LiveObjects::gdiObjects,
    &platform::LiveObjects::glContexts, &platform::LiveObjects::mciDevices,     &platform::LiveObjects::files,
    &platform::LiveObjects::searches,   &platform::LiveObjects::registryKeys,   &platform::LiveObjects::modules,
    nullptr};

TEST_F(Handles, EachReleaseTakesOneFromItsOwnKindsLiveCount) {
  for (int kind = 0; kind < kKinds; ++kind) {
    platform::LiveObjects before = platform::CountLiveObjects();
    ASSERT_TRUE(Release(kind)) << kKindNames[kind];
    platform::LiveObjects expected = before;
    if (kLiveCount[kind] != nullptr) {
      EXPECT_GE(before.*kLiveCount[kind], 1) << kKindNames[kind];
      --(expected.*kLiveCount[kind]);
    }
    platform::LiveObjects after = platform::CountLiveObjects();
    // A file, a search or a song may hold a descriptor that goes with it.
    EXPECT_LE(after.openDescriptors, before.openDescriptors) << "releasing a " << kKindNames[kind];
    expected.openDescriptors = after.openDescriptors;
    EXPECT_EQ(after, expected) << "releasing a " << kKindNames[kind];
    // A stale handle released again takes nothing from any count.
    Release(kind);
    EXPECT_EQ(platform::CountLiveObjects(), after) << "releasing a stale " << kKindNames[kind];
  }
}

TEST_F(Handles, TheProbesAcceptTheirOwnKind) {
  // Without this the table above could pass on calls that fail for everything.
  for (int kind = 0; kind < kKinds; ++kind) EXPECT_FALSE(Refuses(kind, handles[kind])) << kKindNames[kind];
}

// A saver paints for hours: every GetDC's handle is new, none reaches a
// window, a GL context or another live context.
TEST(HandlesOverTime, TwoMillionDeviceContextsNeverReuseAHandle) {
  HWND window = MakeWindow(0, 0, 8, 8);
  HDC glDc = GetDC(window);
  ASSERT_TRUE(SetScenePixelFormat(glDc));
  HGLRC context = wglCreateContext(glDc);
  ASSERT_NE(context, nullptr);
  std::set<uintptr_t> others = {reinterpret_cast<uintptr_t>(window), reinterpret_cast<uintptr_t>(glDc),
                                reinterpret_cast<uintptr_t>(context)};
  HDC previous = nullptr;
  int reused = 0, foreign = 0;
  for (int i = 0; i < 2000000; ++i) {
    HDC dc = GetDC(window);
    if (dc == previous) ++reused;
    if (others.count(reinterpret_cast<uintptr_t>(dc)) != 0 || IsWindow(reinterpret_cast<HWND>(dc))) ++foreign;
    ReleaseDC(window, dc);
    previous = dc;
  }
  EXPECT_EQ(reused, 0);
  EXPECT_EQ(foreign, 0);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(wglMakeCurrent(glDc, context));
  wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(context);
  ReleaseDC(window, glDc);
  DestroyWindow(window);
}

}  // namespace
