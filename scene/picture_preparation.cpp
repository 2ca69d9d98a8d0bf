#include "scene/picture_preparation.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>  // program_invocation_short_name
#include <cstdio>
#include <cstring>
#include <new>
#include <thread>

#include "scene/scene_state.h"
#include "scene/solid_list.h"
#include "scene/textures.h"

// One preparation: what it was given, what it found, and its thread. The
// thread alone writes the results, then sets `done`; the window thread reads
// them only after it has seen `done` and joined the thread.
struct PicturePreparation {
  PictureCandidates candidates;
  LONG clientWidth = 0;
  int edgeLimit = 0;
  int largestEdge = 0;

  std::atomic<bool> done{false};
  std::atomic<bool> stop{false};
  std::thread thread;

  int found = -1;
  PictureLoading loading;
  SceneSettings settings{};
  PreparedTexture texture[kMaxPackagePictures];

  static bool StopAsked(void* context) { return static_cast<PicturePreparation*>(context)->stop.load(); }

  // The textures of the slots the found member's solid shows, each picture
  // freed once its texture is made.
  void MakeTextures() {
    Scene probe;
    probe.settings = settings;
    int shown = SolidSlotCount(probe);
    for (int slot = 0; slot < kMaxPackagePictures; ++slot) {
      if (slot < shown && !stop.load())
        PrepareTexture(loading.pictureDib[slot], largestEdge, edgeLimit, &texture[slot]);
      FreePackedDib(loading.pictureDib[slot]);
      loading.pictureDib[slot] = nullptr;
    }
  }

  // The first candidate that shows a picture into `loading`, or none.
  void Run() {
    // The next member yields to the frames and the input: on a machine
    // whose cores are all busy, decodes at the same priority as the window
    // thread held it off for a second at a time. Threads this one starts,
    // the picture workers, inherit the priority.
    setpriority(PRIO_PROCESS, pid_t(gettid()), 19);
    for (int i = 0; i < candidates.count && !stop.load(); ++i) {
      const char* path = candidates.path[i];
      HFILE package = _lopen(path, OF_READ | OF_SHARE_DENY_NONE);
      if (package == HFILE_ERROR) continue;
      SceneSettings read{};
      LONG descriptionEnd = ReadSceneHeader(package, &read);
      if (!PackageHasPictureStart(package, descriptionEnd, read.imageCount)) {
        _lclose(package);
        fprintf(stderr, "%s: photo set member %s shows no picture; passed over\n", program_invocation_short_name, path);
        continue;
      }
      // The loading closes the package.
      StartPackagePicturesForWidth(loading, clientWidth, path, package, descriptionEnd, read.imageCount, edgeLimit);
      if (!FinishPackagePicturesUnless(loading, StopAsked, this)) break;
      bool loaded = false;
      for (PackedDib dib : loading.pictureDib) loaded = loaded || dib != nullptr;
      if (loaded) {
        found = i;
        settings = read;
        MakeTextures();
        break;
      }
      FreeLoadedPictures(loading);
      fprintf(stderr, "%s: photo set member %s shows no picture; passed over\n", program_invocation_short_name, path);
    }
    done.store(true);
  }
};

PicturePreparation* StartPicturePreparation(const PictureCandidates& candidates, LONG clientWidth, int edgeLimit,
                                            int largestEdge) {
  PicturePreparation* preparation = new (std::nothrow) PicturePreparation;
  if (preparation == nullptr) return nullptr;
  preparation->candidates = candidates;
  if (preparation->candidates.count > kMostPictureCandidates) preparation->candidates.count = kMostPictureCandidates;
  preparation->clientWidth = clientWidth;
  preparation->edgeLimit = edgeLimit;
  preparation->largestEdge = largestEdge;
  preparation->thread = std::thread(&PicturePreparation::Run, preparation);
  return preparation;
}

bool PicturePreparationDone(const PicturePreparation* preparation) {
  return preparation != nullptr && preparation->done.load();
}

int TakePreparedPictures(PicturePreparation* preparation, PreparedTexture (&textures)[kMaxPackagePictures],
                         SceneSettings* settings, char* path) {
  preparation->thread.join();
  int found = preparation->found;
  if (found >= 0) {
    for (int slot = 0; slot < kMaxPackagePictures; ++slot) {
      textures[slot] = preparation->texture[slot];
      preparation->texture[slot] = PreparedTexture{};
    }
    *settings = preparation->settings;
    memcpy(path, preparation->candidates.path[found], MAX_PATH);
  }
  StopPicturePreparation(preparation);
  return found;
}

void StopPicturePreparation(PicturePreparation* preparation) {
  if (preparation == nullptr) return;
  preparation->stop.store(true);
  if (preparation->thread.joinable()) preparation->thread.join();
  FreeLoadedPictures(preparation->loading);
  for (PreparedTexture& texture : preparation->texture) FreePreparedTexture(&texture);
  delete preparation;
}
