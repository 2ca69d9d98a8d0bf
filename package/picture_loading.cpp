#include "package/picture_loading.h"

#include <atomic>
#include <cerrno>  // program_invocation_short_name
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "package/content_package.h"
#include "package/jpeg_to_bmp.h"
#include "package/picture_limits.h"

namespace {

constexpr LONG kPreviewWidthBelow = 320;
// Pictures convert on up to this many threads at once, each through a
// temporary file of its own; the processor's cores bound it too.
constexpr int kMostWorkers = 4;

// Makes the temporary file: the next free name (the prefix and a number) in
// `folder`, created exclusively, so no other process, saver or tool, ever
// converts through the same file. False when none could be made.
bool MakeTempBmpFile(char* tempBmpPath, const char* folder, const char* prefix) {
  tempBmpPath[0] = '\0';
  if (GetTempFileNameA(folder, prefix, 0, tempBmpPath) != 0) return true;
  tempBmpPath[0] = '\0';
  return false;
}

// The temporary folder first; when no name can be formed there (a path too
// long), the data root. Empty when neither takes one.
void FormTempBmpPath(char* tempBmpPath, LONG clientWidth) {
  const char* prefix = clientWidth < kPreviewWidthBelow ? "SSP" : "SSS";
  char folder[MAX_PATH] = {};
  DWORD length = GetTempPathA(MAX_PATH, folder);
  if (length != 0 && length < MAX_PATH && MakeTempBmpFile(tempBmpPath, folder, prefix)) return;
  UINT rootLength = GetWindowsDirectoryA(folder, MAX_PATH);
  if (rootLength != 0 && rootLength < MAX_PATH) MakeTempBmpFile(tempBmpPath, folder, prefix);
}

int WorkerCount(int pictures) {
  int cores = int(std::thread::hardware_concurrency());
  int workers = cores < 1 ? 1 : cores > kMostWorkers ? kMostWorkers : cores;
  return workers < pictures ? workers : pictures;
}

}  // namespace

// The conversions of one loading, between its start and its finish. Workers
// take the pictures in their order and convert each through their own
// temporary file; the finish puts the results into the slots in picture
// order, so the slots, the budget and what is reported are those of one
// picture after another.
//
// The budget: a picture is refused when it would take the package past it
// after every earlier picture that was converted. A worker learns a
// picture's decoded size before any pixel memory is taken and asks for its
// limit then: when the picture fits even if every earlier picture still
// converting succeeds, it goes on at once (their sizes stay reserved until
// they end); otherwise it waits until they have ended and takes the exact
// limit. So the pictures held and converting together never exceed the
// budget either.
struct PictureConversions {
  enum class Stage { Waiting, Sized, Ended };

  std::string packagePath;
  int edgeLimit = 0;
  int pictures = 0;
  DWORD pictureOffset[kMaxPackagePictures] = {};
  // The workers' temporary files: the first is the loading's tempBmpPath.
  int workers = 0;
  char extraTempPath[kMostWorkers - 1][MAX_PATH] = {};
  std::thread worker[kMostWorkers];

  std::mutex lock;
  std::condition_variable changed;
  int nextPicture = 0;
  uint64_t pixelsLeft = kMaxPackagePixels;  // after the pictures that ended converted
  Stage stage[kMaxPackagePictures] = {};
  uint64_t reserved[kMaxPackagePictures] = {};
  // Each picture's result, filled by the worker that converted it.
  bool converted[kMaxPackagePictures] = {};
  PackedDib dib[kMaxPackagePictures] = {};
  std::string problem[kMaxPackagePictures];
  // Workers that have taken their last picture; and the loading given up.
  int workersDone = 0;
  std::atomic<bool> stop{false};

  // The limit for picture `i` that decodes to `decoded` pixels.
  uint64_t LimitFor(int i, uint64_t decoded) {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      bool earlierWaiting = false, earlierSized = false;
      uint64_t left = pixelsLeft;
      for (int j = 0; j < i; ++j) {
        if (stage[j] == Stage::Waiting) earlierWaiting = true;
        if (stage[j] == Stage::Sized) {
          earlierSized = true;
          left = left > reserved[j] ? left - reserved[j] : 0;
        }
      }
      uint64_t limit = left < kMaxPicturePixels ? left : kMaxPicturePixels;
      if (!earlierWaiting && (decoded <= limit || !earlierSized)) {
        if (decoded <= limit) {
          stage[i] = Stage::Sized;
          reserved[i] = decoded;
        }
        return limit;
      }
      changed.wait(hold);
    }
  }

  void End(int i, bool ok, uint64_t pixels, PackedDib read, const char* why) {
    std::lock_guard<std::mutex> hold(lock);
    if (ok) pixelsLeft -= pixels;
    converted[i] = ok;
    dib[i] = read;
    if (!ok) problem[i] = why;
    stage[i] = Stage::Ended;
    reserved[i] = 0;
    changed.notify_all();
  }

  // The next picture with a directory entry, -1 when none is left (or the
  // loading was given up).
  int Take() {
    std::lock_guard<std::mutex> hold(lock);
    if (stop.load()) return -1;
    while (nextPicture < pictures && pictureOffset[nextPicture] == 0) ++nextPicture;
    return nextPicture < pictures ? nextPicture++ : -1;
  }

  struct Ask {
    PictureConversions* conversions;
    int picture;
  };
  static uint64_t AskLimit(void* context, uint64_t decoded) {
    Ask* ask = static_cast<Ask*>(context);
    return ask->conversions->LimitFor(ask->picture, decoded);
  }

  void Work(const char* tempBmpPath) {
    for (int i = Take(); i >= 0; i = Take()) {
      Ask ask = {this, i};
      uint64_t pixels = 0;
      bool ok = ConvertJpegToBmpAsking(packagePath.c_str(), tempBmpPath, pictureOffset[i], edgeLimit, AskLimit, &ask,
                                       &pixels, &stop) != 0;
      End(i, ok, pixels, ok ? ReadPackedDib(tempBmpPath) : nullptr, ok ? "" : LastConversionProblem());
    }
    std::lock_guard<std::mutex> hold(lock);
    ++workersDone;
    changed.notify_all();
  }

  // Waits until every worker is done, asking `giveUp` every few
  // milliseconds (without the lock: it may do anything but touch this);
  // false, with the conversions told to stop, once it answers true.
  bool WaitUnless(bool (*giveUp)(void*), void* context) {
    std::unique_lock<std::mutex> hold(lock);
    while (workersDone < workers) {
      changed.wait_for(hold, std::chrono::milliseconds(10));
      if (workersDone >= workers) break;
      hold.unlock();
      bool givenUp = giveUp(context);
      hold.lock();
      if (givenUp) {
        stop = true;
        changed.notify_all();
        return false;
      }
    }
    return true;
  }
};

void StartPackagePicturesForWidth(PictureLoading& loading, LONG clientWidth, const char* packagePath, HFILE package,
                                  LONG descriptionEnd, signed char imageCount, int edgeLimit) {
  FinishPackagePictures(loading);
  PictureConversions* conversions = new PictureConversions;
  loading.conversions = conversions;
  loading.package = package;
  conversions->packagePath = packagePath;
  conversions->edgeLimit = edgeLimit;
  FormTempBmpPath(loading.tempBmpPath, clientWidth);
  // No temporary file, no conversion: every slot stays empty.
  if (loading.tempBmpPath[0] == '\0') return;
  conversions->pictures = PicturesToLoad(imageCount);
  int withPicture = 0;
  for (int i = 0; i < conversions->pictures; ++i) {
    _llseek(package, static_cast<LONG>(DirectoryEntryOffset(static_cast<uint32_t>(descriptionEnd), i)), FILE_BEGIN);
    conversions->pictureOffset[i] = ReadPackageDword(package);
    if (conversions->pictureOffset[i] != 0) ++withPicture;
    conversions->stage[i] =
        conversions->pictureOffset[i] != 0 ? PictureConversions::Stage::Waiting : PictureConversions::Stage::Ended;
  }
  int workers = WorkerCount(withPicture);
  for (int w = 0; w < workers; ++w) {
    char* tempBmpPath = w == 0 ? loading.tempBmpPath : conversions->extraTempPath[w - 1];
    // A further file that cannot be made leaves fewer workers.
    if (w > 0) FormTempBmpPath(tempBmpPath, clientWidth);
    if (tempBmpPath[0] == '\0') break;
    conversions->worker[w] = std::thread(&PictureConversions::Work, conversions, tempBmpPath);
    conversions->workers = w + 1;
  }
}

void StartPackagePictures(PictureLoading& loading, HWND sceneWindow, const char* packagePath, HFILE package,
                          LONG descriptionEnd, signed char imageCount, int edgeLimit) {
  RECT client = {};
  GetClientRect(sceneWindow, &client);
  StartPackagePicturesForWidth(loading, client.right, packagePath, package, descriptionEnd, imageCount, edgeLimit);
}

void FinishPackagePictures(PictureLoading& loading) {
  PictureConversions* conversions = loading.conversions;
  if (conversions == nullptr) return;
  for (int w = 0; w < conversions->workers; ++w) conversions->worker[w].join();
  for (int i = 0; i < conversions->pictures; ++i) {
    if (conversions->pictureOffset[i] == 0) continue;
    if (conversions->converted[i]) {
      FreePackedDib(loading.pictureDib[i]);
      loading.pictureDib[i] = conversions->dib[i];
    } else if (!conversions->stop) {
      // The saver shows the slot empty; whoever runs it from a terminal
      // learns which picture and why (a loading given up is no picture's
      // fault).
      fprintf(stderr, "%s: picture %d of %s not shown: %s\n", program_invocation_short_name, i + 1,
              conversions->packagePath.c_str(), conversions->problem[i].c_str());
    }
  }
  // Also when no picture was converted: a file that was never made is no error.
  if (loading.tempBmpPath[0] != '\0') DeleteFileA(loading.tempBmpPath);
  for (int w = 1; w < conversions->workers; ++w) DeleteFileA(conversions->extraTempPath[w - 1]);
  _lclose(loading.package);
  loading.package = HFILE_ERROR;
  loading.conversions = nullptr;
  delete conversions;
}

bool FinishPackagePicturesUnless(PictureLoading& loading, bool (*giveUp)(void*), void* context) {
  if (loading.conversions == nullptr) return true;
  if (loading.conversions->WaitUnless(giveUp, context)) {
    FinishPackagePictures(loading);
    return true;
  }
  // The stopped conversions end within a moment; what they made goes.
  FreeLoadedPictures(loading);
  return false;
}

void LoadPackagePicturesForWidth(PictureLoading& loading, LONG clientWidth, const char* packagePath, HFILE package,
                                 LONG descriptionEnd, signed char imageCount, int edgeLimit) {
  StartPackagePicturesForWidth(loading, clientWidth, packagePath, package, descriptionEnd, imageCount, edgeLimit);
  FinishPackagePictures(loading);
}

void LoadPackagePictures(PictureLoading& loading, HWND sceneWindow, const char* packagePath, HFILE package,
                         LONG descriptionEnd, signed char imageCount, int edgeLimit) {
  StartPackagePictures(loading, sceneWindow, packagePath, package, descriptionEnd, imageCount, edgeLimit);
  FinishPackagePictures(loading);
}

void FreeLoadedPictures(PictureLoading& loading) {
  FinishPackagePictures(loading);
  for (PackedDib& dib : loading.pictureDib) {
    FreePackedDib(dib);
    dib = nullptr;
  }
}
