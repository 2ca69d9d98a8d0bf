#include "host/photo_set.h"

#include <cstdio>
#include <cstring>

#include "host/saver_screen.h"
#include "scene/scene_window.h"

namespace {

// The number of a member's file name ("002.DAT" is 2), 0 for any other.
int MemberNumber(const char* name) {
  if (strlen(name) != 7 || lstrcmpiA(name + 3, ".DAT") != 0) return 0;
  int number = 0;
  for (int i = 0; i < 3; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + (name[i] - '0');
  }
  return number >= 2 ? number : 0;
}

// The lowest member number above `after` in the set folder, 0 when there is
// none. The folder is looked at anew each time: a set packed again while the
// saver runs is followed.
int NextMemberNumber(const PhotoSet& set, int after) {
  char pattern[MAX_PATH];
  if (snprintf(pattern, sizeof pattern, "%s\\???.DAT", set.setFolder) >= int(sizeof pattern)) return 0;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int next = 0;
  do {
    int number = MemberNumber(found.cFileName);
    if (number > after && (next == 0 || number < next) && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      next = number;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return next;
}

// The path of member `number` (`memberPath`'s form): empty for the package
// itself, and in place of a member whose path would not fit.
void MemberPath(const PhotoSet& set, int number, char* path) {
  path[0] = '\0';
  if (number != 1 && snprintf(path, MAX_PATH, "%s\\%03d.DAT", set.setFolder, number) >= MAX_PATH) path[0] = '\0';
}

}  // namespace

void StartPhotoSet(PhotoSet& set, HWND window, const char* packagePath) {
  set = PhotoSet{};
  // NAME.DAT -> NAME.set: the last dot of the file name.
  const char* slash = strrchr(packagePath, '\\');
  const char* dot = strrchr(slash != nullptr ? slash : packagePath, '.');
  size_t stem = dot != nullptr ? size_t(dot - packagePath) : strlen(packagePath);
  if (stem + 5 > MAX_PATH) return;
  memcpy(set.setFolder, packagePath, stem);
  strcpy(set.setFolder + stem, ".set");
  if (NextMemberNumber(set, 1) == 0) {
    set.setFolder[0] = '\0';
    return;
  }
  set.stepTimerSet = SetTimer(window, kPhotoSetTimer, kPhotoSetMemberInterval, nullptr);
}

void StepPhotoSet(HWND window) {
  SaverScreens* record = SaverScreensOf(window);
  if (record == nullptr || record->screens.empty() || record->screens.front().sceneWindow == nullptr) return;
  // A few members at most, the package itself among them: the rest wait for
  // the next step, so that however many damaged members the folder holds,
  // a step ends soon and the input waiting is handled.
  for (int tries = 0; tries < kPhotoSetTriesPerStep; ++tries) {
    int next = NextMemberNumber(record->photoSet, record->photoSet.lastTried);
    int number = next != 0 ? next : 1;
    // A copy: the scene windows may send anything, the record may go.
    char member[MAX_PATH];
    MemberPath(record->photoSet, number, member);
    bool shown = false;
    // Every monitor's scene shows the same member.
    for (size_t i = 0;; ++i) {
      if ((record = SaverScreensOf(window)) == nullptr) return;
      if (i >= record->screens.size()) break;
      HWND scene = record->screens[i].sceneWindow;
      if (scene == nullptr) continue;
      LPARAM path = member[0] != '\0' ? reinterpret_cast<LPARAM>(member) : 0;
      LRESULT answer = SendMessageA(scene, kSceneShowPictures, 0, path);
      // Input first: the member is tried again at the next step.
      if (answer == kPicturesInterrupted) return;
      if (answer == kPicturesShown) shown = true;
    }
    record->photoSet.lastTried = number;
    if (shown || member[0] == '\0') {
      record->photoSet.shownMember = number;
      memcpy(record->photoSet.memberPath, member, MAX_PATH);
      return;
    }
    fprintf(stderr, "glimmer-saver: photo set member %s shows no picture; passed over\n", member);
  }
}

void StopPhotoSet(PhotoSet& set, HWND window) {
  if (set.stepTimerSet != 0) KillTimer(window, kPhotoSetTimer);
  set.stepTimerSet = 0;
}
