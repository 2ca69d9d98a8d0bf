// The three places where the scene window starts, advances and stops the
// songs.
#include <cstring>

#include "songs/songs.h"
#include "songs/sound_setting.h"

namespace {

// Whether this saver plays songs: a "Sound" of 0 says no; a key or value
// that cannot be read, or a name that cannot form the key, says yes.
bool SoundEnabled(LPCSTR saverName) {
  DWORD sound = 1;
  ReadSoundValue(saverName, &sound);
  return sound != 0;
}

// The search for a playable song goes on this long after a request whose
// songs could not be played: the shortest timer, so that the frames and the
// input waiting meanwhile come first.
constexpr UINT kSearchDelayMs = 10;

void CALLBACK ContinueSearch(HWND window, UINT message, UINT_PTR id, DWORD time);

// When songs are left to try, the search goes on in a moment.
void SearchLater() {
  if (songPlayer.songsToTry > 0)
    SetTimer(songPlayer.songNotifyWindow, SONG_SEARCH_TIMER_ID, kSearchDelayMs, ContinueSearch);
}

void CALLBACK ContinueSearch(HWND window, UINT, UINT_PTR id, DWORD) {
  KillTimer(window, id);
  if (GetSongList() != nullptr && songPlayer.songsToTry > 0 && !TrySongs(&songPlayer.songDevice)) SearchLater();
}

}  // namespace

void StartSongs(HWND sceneWindow, LPCSTR packagePath, LPCSTR saverName) {
  HWND saverWindow = GetParent(sceneWindow);
  if (saverWindow != nullptr && GetParent(saverWindow) != nullptr) return;  // a preview
  // One sound output: while the songs play for another scene (a screen of
  // another monitor), this one is silent.
  if (GetSongList() != nullptr) return;
  if (!SoundEnabled(saverName) || packagePath == nullptr) return;

  WIN32_FIND_DATAA found;
  size_t folderLength = 0;
  HANDLE search = FindFirstSong(packagePath, &found, &folderLength);
  if (search == INVALID_HANDLE_VALUE) return;
  int shuffle = found.cFileName[3] == '_' ? 1 : 0;
  if (CreateSongList(shuffle, sceneWindow, SONG_LIST_ID, 1) == nullptr) {
    FindClose(search);
    return;
  }
  do {
    char path[MAX_PATH];
    size_t nameLength = std::strlen(found.cFileName);
    if (folderLength + 1 + nameLength >= sizeof path) continue;  // would not fit: left out
    std::memcpy(path, packagePath, folderLength);
    path[folderLength] = '\\';
    std::memcpy(path + folderLength + 1, found.cFileName, nameLength + 1);
    AddSong(path);
  } while (FindNextFileA(search, &found));
  if (!PlayNextSong(&songPlayer.songDevice)) SearchLater();
  FindClose(search);
}

LRESULT AdvanceSongs(WPARAM notifyCode) {
  if (notifyCode == MCI_NOTIFY_SUCCESSFUL && GetSongList() != nullptr && !PlayNextSong(&songPlayer.songDevice)) {
    SearchLater();
  }
  return 0;
}

void StopSongs(HWND sceneWindow) {
  if (GetSongList() == nullptr || songPlayer.songNotifyWindow != sceneWindow) return;
  KillTimer(songPlayer.songNotifyWindow, SONG_SEARCH_TIMER_ID);
  songPlayer.songsToTry = 0;
  DestroySongList();
  mciSendCommandA(songPlayer.songDevice, MCI_STOP, MCI_WAIT, 0);
  mciSendCommandA(songPlayer.songDevice, MCI_CLOSE, MCI_WAIT, 0);
  songPlayer.songDevice = 0;
}
