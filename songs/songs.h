// Songs: the song files lying beside the content package play one after
// another, without end, while the saver runs full-screen with sound on.
//
// The playlist is a hidden, sorted list box, child of the scene window, one
// full path an entry. It plays in alphabetical order, or, when the first
// song file the directory search returns has "_" as its fourth character, in
// an order reshuffled at every wrap (never starting a pass with the song that
// ended the pass before). Each song plays through the multimedia command
// interface; its end posts MM_MCINOTIFY to the scene window, which starts the
// next one.
//
// How the scene window drives the songs (all on its own thread):
//
//   WM_CREATE    after the package's name has been read, before the pictures:
//                StartSongs(sceneWindow, packagePath, saverName).
//   MM_MCINOTIFY return AdvanceSongs(wParam);  never DefWindowProcA.
//   WM_DESTROY   first of all: StopSongs(sceneWindow).
//
// Between these calls the record below belongs to this module; `songDevice`
// is the scene's playing device and only these procedures touch it. There is
// one sound output, so one record a process: of several scenes at once (one a
// monitor), the songs play for the first that started them and stop with it.
#pragma once

#include <cstdint>

#include "win32.h"

struct SongPlayer {
  // The song list box, null when there are no songs.
  HWND songList = nullptr;
  // The window MCI tells when a song ends: the scene window.
  HWND songNotifyWindow = nullptr;
  // Nonzero: reshuffle at every wrap.
  int shuffleSongs = 0;
  // 1 until the first reshuffle has been made.
  int firstShuffle = 1;
  // Index of the next song to play; 0x7FFFFFFF when the list is new, so
  // that the first request wraps (and shuffles).
  int32_t nextSong = 0x7FFFFFFF;
  // The open song device, 0 = none.
  MCIDEVICEID songDevice = 0;
  // Songs the current search for a playable song may still try: set to the
  // list's length when a search begins, 0 once a song plays or every song
  // was tried.
  int32_t songsToTry = 0;
};
extern SongPlayer songPlayer;

// Control id and window name of the song list box.
#define SONG_LIST_ID 729
// One request tries at most this many songs. When none of them plays and
// songs are left to try, the search goes on from a timer on the notified
// window (id SONG_SEARCH_TIMER_ID), after the drawing and the input that
// came meanwhile: a folder of unplayable files never holds up the saver.
#define SONGS_PER_TRY 8
#define SONG_SEARCH_TIMER_ID 730

// Makes the list box (sorted when `sorted` is nonzero) as a hidden child of
// `parent`, which also becomes the notified window, and resets the playlist.
// The list box, or null.
HWND CreateSongList(int shuffle, HWND parent, int controlId, int sorted);

// Adds a song by its full path. 1 when added; 0 without a list, or for a
// path that does not fit 260 bytes with its terminating zero.
int AddSong(LPCSTR path);

// Closes the song in `*device` and begins a search for the next song that
// plays, once round the list, wrapping (and reshuffling) at its end: the
// first SONGS_PER_TRY of it, as TrySongs. 1 when a song plays.
int PlayNextSong(MCIDEVICEID* device);

// Goes on with the search: tries up to SONGS_PER_TRY more songs in the order
// of play. 1 when a song plays; 0 when none did, with `songsToTry` telling
// whether the search may go on or the music stays silent for the rest of the
// run.
int TrySongs(MCIDEVICEID* device);

// Destroys the list box. 1 when there was one and it is gone.
int DestroySongList();

HWND GetSongList();

// The song start. Nothing in preview (the scene's parent has a parent), while
// the songs play for another scene window, with
// "Sound" 0 for this saver, or without song files beside the package at
// `packagePath`. A saver name that cannot form the settings key (empty, or
// too long; songs/sound_setting.h) counts as a key that cannot be read
// (sound on); song files whose path would not fit 260 bytes are left out of
// the list.
void StartSongs(HWND sceneWindow, LPCSTR packagePath, LPCSTR saverName);

// The song advance: on MCI_NOTIFY_SUCCESSFUL with a list, the next song; any
// other code (superseded, aborted, failure) is ignored. Always 0, the result
// of the notification message.
LRESULT AdvanceSongs(WPARAM notifyCode);

// The song teardown: with a list that plays for `sceneWindow`, ends the
// search, destroys the list and stops and closes `songDevice` (waiting for
// each), leaving it 0. Otherwise no command is sent.
void StopSongs(HWND sceneWindow);
