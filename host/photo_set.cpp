#include "host/photo_set.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

#include "host/saver_screen.h"
#include "package/content_package.h"
#include "scene/picture_preparation.h"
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

// The numbers of the members in the set folder above `after`, lowest
// first. The folder is looked at anew each time: a set packed again while
// the saver runs is followed.
std::vector<int> MemberNumbers(const PhotoSet& set, int after) {
  std::vector<int> numbers;
  char pattern[MAX_PATH];
  if (snprintf(pattern, sizeof pattern, "%s\\???.DAT", set.setFolder) >= int(sizeof pattern)) return numbers;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return numbers;
  do {
    int number = MemberNumber(found.cFileName);
    if (number > after && !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) numbers.push_back(number);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

// The path of member `number` (`memberPath`'s form): empty for the package
// itself, and in place of a member whose path would not fit.
void MemberPath(const PhotoSet& set, int number, char* path) {
  path[0] = '\0';
  if (number != 1 && snprintf(path, MAX_PATH, "%s\\%03d.DAT", set.setFolder, number) >= MAX_PATH) path[0] = '\0';
}

// A new shuffled round of every member there is now, the package among
// them. Its first member is neither `before` (the member tried just before
// the seam) nor the member shown, where the set has members enough: no
// member shows twice in a row across the seam.
void NewRound(PhotoSet& set, int before) {
  set.round = MemberNumbers(set, 1);
  set.round.insert(set.round.begin(), 1);
  std::minstd_rand random(GetTickCount() * 2654435761u + unsigned(before) * 40503u + unsigned(set.shownMember));
  std::shuffle(set.round.begin(), set.round.end(), random);
  auto allowedFirst = [&](int member) {
    if (member == before) return false;
    return set.round.size() < 3 || member != set.shownMember;
  };
  auto first = std::find_if(set.round.begin(), set.round.end(), allowedFirst);
  if (first != set.round.end()) std::iter_swap(set.round.begin(), first);
}

// The member that follows `after` in the set's order; it may be gone by now.
int MemberAfter(PhotoSet& set, int after) {
  if (set.order == PhotoSetOrder::InTurn) {
    std::vector<int> later = MemberNumbers(set, after);
    return later.empty() ? 1 : later.front();
  }
  auto at = std::find(set.round.begin(), set.round.end(), after);
  if (at != set.round.end() && at + 1 != set.round.end()) return at[1];
  NewRound(set, after);
  return set.round.front();
}

// The cheap look: the member opens and its directory points at a JPEG
// stream. The package itself always counts.
bool MemberOpens(const PhotoSet& set, int number) {
  if (number == 1) return true;
  char path[MAX_PATH];
  MemberPath(set, number, path);
  if (path[0] == '\0') return false;
  HFILE package = _lopen(path, OF_READ | OF_SHARE_DENY_NONE);
  if (package == HFILE_ERROR) return false;
  SceneSettings settings{};
  LONG descriptionEnd = ReadSceneHeader(package, &settings);
  bool opens = PackageHasPictureStart(package, descriptionEnd, settings.imageCount);
  _lclose(package);
  return opens;
}

// Member `number` is the one shown; a full-screen saver remembers it.
void ShowMember(PhotoSet& set, int number) {
  set.shownMember = number;
  MemberPath(set, number, set.memberPath);
  if (!set.remember || set.saverName[0] == '\0') return;
  PhotoSetPlace place;
  place.member = DWORD(number);
  if (set.order == PhotoSetOrder::Shuffled) place.round = set.round;
  StorePhotoSetPlace(set.saverName, place);
}

// Has every scene start preparing the next few members. False when there
// is no scene to prepare them.
bool StartPreparing(HWND window) {
  SaverScreens* record = SaverScreensOf(window);
  if (record == nullptr || record->screens.empty() || record->screens.front().sceneWindow == nullptr) return false;
  PhotoSet& set = record->photoSet;
  PictureCandidates candidates;
  set.preparing.clear();
  set.preparingRounds.clear();
  std::vector<int> round = set.round;
  int after = set.lastTried;
  while (candidates.count < kPhotoSetTriesPerStep) {
    int number = MemberAfter(set, after);
    char* path = candidates.path[candidates.count];
    MemberPath(set, number, path);
    if (number == 1) strcpy(path, set.packagePath);
    after = number;
    if (path[0] == '\0') continue;
    ++candidates.count;
    set.preparing.push_back(number);
    set.preparingRounds.push_back(set.round);
    // The package itself shows: nothing after it is needed.
    if (number == 1) break;
  }
  set.round = round;
  // Every monitor's scene shows the same member; each sent message may
  // change the record.
  for (size_t i = 0;; ++i) {
    if ((record = SaverScreensOf(window)) == nullptr || i >= record->screens.size()) break;
    if (record->screens[i].sceneWindow != nullptr)
      SendMessageA(record->screens[i].sceneWindow, kScenePreparePictures, 0, reinterpret_cast<LPARAM>(&candidates));
  }
  return true;
}

// A step is due: the scenes swap their prepared member in once every one
// has it, or the retry timer looks again.
void TryStep(HWND window) {
  SaverScreens* record = SaverScreensOf(window);
  if (record == nullptr) return;
  PhotoSet& set = record->photoSet;
  if (!set.stepDue) {
    KillTimer(window, kPhotoSetRetryTimer);
    return;
  }
  bool anyScene = false, underWay = false, anyPrepared = false;
  for (const SaverScreen& screen : record->screens) {
    if (screen.sceneWindow == nullptr) continue;
    anyScene = true;
    LRESULT state = SendMessageA(screen.sceneWindow, kSceneShowPrepared, kAskOnly, 0);
    underWay = underWay || state == kPreparationUnderWay;
    anyPrepared = anyPrepared || state != kNoPreparation;
    if ((record = SaverScreensOf(window)) == nullptr) return;
  }
  PhotoSet& still = record->photoSet;
  if (anyScene && !underWay && !anyPrepared) {
    // Nothing prepared (the scenes were built anew since): prepare now.
    if (StartPreparing(window)) underWay = true;
  }
  if (anyScene && underWay) {
    SetTimer(window, kPhotoSetRetryTimer, kPhotoSetRetryInterval, nullptr);
    return;
  }
  KillTimer(window, kPhotoSetRetryTimer);
  still.stepDue = false;
  std::vector<int> tried;
  tried.swap(still.preparing);
  std::vector<std::vector<int>> rounds;
  rounds.swap(still.preparingRounds);
  if (!anyScene || tried.empty()) return;
  LRESULT primary = kNoPreparation;
  for (size_t i = 0;; ++i) {
    if ((record = SaverScreensOf(window)) == nullptr) return;
    if (i >= record->screens.size()) break;
    HWND scene = record->screens[i].sceneWindow;
    if (scene == nullptr) continue;
    LRESULT answer = SendMessageA(scene, kSceneShowPrepared, 0, 0);
    if (i == 0) primary = answer;
  }
  if ((record = SaverScreensOf(window)) == nullptr) return;
  PhotoSet& after = record->photoSet;
  if (primary >= kPreparedShownFirst && size_t(primary - kPreparedShownFirst) < tried.size()) {
    size_t index = size_t(primary - kPreparedShownFirst);
    after.lastTried = tried[index];
    if (index < rounds.size()) after.round = rounds[index];
    ShowMember(after, tried[index]);
  } else if (primary == kPreparedNothing) {
    after.lastTried = tried.back();
    if (!rounds.empty()) after.round = rounds.back();
  }
}

}  // namespace

void StartPhotoSet(PhotoSet& set, HWND window, const char* packagePath, const char* saverName, bool remember) {
  set = PhotoSet{};
  // NAME.DAT -> NAME.set: the last dot of the file name.
  const char* slash = strrchr(packagePath, '\\');
  const char* dot = strrchr(slash != nullptr ? slash : packagePath, '.');
  size_t stem = dot != nullptr ? size_t(dot - packagePath) : strlen(packagePath);
  if (stem + 5 > MAX_PATH || strlen(packagePath) >= MAX_PATH) return;
  memcpy(set.setFolder, packagePath, stem);
  strcpy(set.setFolder + stem, ".set");
  if (MemberNumbers(set, 1).empty()) {
    set.setFolder[0] = '\0';
    return;
  }
  strcpy(set.packagePath, packagePath);
  if (saverName != nullptr && strlen(saverName) < sizeof set.saverName) strcpy(set.saverName, saverName);
  set.remember = remember;
  PhotoSetChoices choices = ReadPhotoSetChoices(set.saverName);
  set.order = choices.order;
  set.memberInterval = UINT(choices.minutes) * 60000;
  PhotoSetPlace place = ReadPhotoSetPlace(set.saverName);
  int first = 1;
  if (place.member != 0) {
    // Goes on after the member shown last.
    set.shownMember = int(place.member);
    set.round = place.round;
    first = MemberAfter(set, set.shownMember);
  } else if (set.order == PhotoSetOrder::Shuffled) {
    // The first start: the package first, the rest of its round shuffled.
    NewRound(set, 0);
    std::iter_swap(set.round.begin(), std::find(set.round.begin(), set.round.end(), 1));
  }
  set.shownMember = first;
  set.lastTried = first;
  MemberPath(set, first, set.memberPath);
  set.stepTimerSet = SetTimer(window, kPhotoSetTimer, set.memberInterval, nullptr);
  SetTimer(window, kPhotoSetPrepareTimer, set.memberInterval - kPhotoSetPrepareLead, nullptr);
}

void PhotoSetSceneMember(HWND window, char* path) {
  path[0] = '\0';
  SaverScreens* record = SaverScreensOf(window);
  if (record == nullptr || record->photoSet.setFolder[0] == '\0') return;
  PhotoSet& set = record->photoSet;
  int number = set.shownMember;
  // Every member once at most, then the package itself.
  for (int tries = 0; !MemberOpens(set, number); ++tries) {
    if (tries > kPhotoSetMostMembers) {
      number = 1;
      break;
    }
    number = MemberAfter(set, number);
  }
  if (number != set.shownMember) set.lastTried = number;
  ShowMember(set, number);
  strcpy(path, set.memberPath);
}

void PhotoSetTimer(HWND window, UINT_PTR timer) {
  SaverScreens* record = SaverScreensOf(window);
  if (record == nullptr || record->photoSet.stepTimerSet == 0) return;
  PhotoSet& set = record->photoSet;
  if (timer == kPhotoSetPrepareTimer) {
    // From the first tick on, a lead before every step.
    SetTimer(window, kPhotoSetPrepareTimer, set.memberInterval, nullptr);
    if (!set.stepDue) StartPreparing(window);
    return;
  }
  if (timer == kPhotoSetTimer) set.stepDue = true;
  TryStep(window);
}

void StopPhotoSet(PhotoSet& set, HWND window) {
  if (set.stepTimerSet != 0) {
    KillTimer(window, kPhotoSetTimer);
    KillTimer(window, kPhotoSetPrepareTimer);
    KillTimer(window, kPhotoSetRetryTimer);
  }
  set.stepTimerSet = 0;
}
