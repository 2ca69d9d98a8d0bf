// A saver's "Sound" setting and its song files: the one place that knows the
// settings key, the value and the song-file pattern. The scene's song start
// and the settings dialog both go through it, so the two always agree on
// which key they read, which they write and which files count as songs.
//
//   HKEY_CURRENT_USER\Software\Vantrel\Made with Glimmerkit\NAME
//     "Sound"  REG_DWORD  0 = no songs, anything else (or nothing) = songs
//   song files: "juk?????.*" in the folder of the saver's package
#pragma once

#include "win32.h"

// The key path of the saver called `saverName`, built in a 256-byte buffer.
// FALSE, with `keyPath` empty, when the path would not fit (the name cannot
// name a key of its own) or the name is empty (the path would be the bare
// prefix, which belongs to no saver).
BOOL FormSoundKeyPath(LPCSTR saverName, char (&keyPath)[256]);

// Reads the raw "Sound" value into `*value`: four bytes, whatever the
// value's type (a shorter value leaves the rest 0). ERROR_SUCCESS when read;
// otherwise the error, and `*value` is untouched. Callers decide what a
// failure means (both treat it as "songs on").
LONG ReadSoundValue(LPCSTR saverName, DWORD* value);

// Creates the saver's key when needed and writes "Sound" as a REG_DWORD.
// ERROR_SUCCESS, or the error; nothing is written for a name that cannot
// form a key path.
LONG StoreSoundValue(LPCSTR saverName, DWORD value);

// Deletes the saver's key with its values, and the maker's keys above it
// when no other saver's key is left below them: what an uninstalled saver
// leaves. ERROR_SUCCESS, ERROR_FILE_NOT_FOUND when the saver has no key (the
// settings file is then not touched), or the error.
LONG DeleteSaverSettings(LPCSTR saverName);

// Starts a search for the song files beside the package at `packagePath`
// (Windows-style): its folder, cut at the last backslash (none: the root),
// with "\juk?????.*". The search handle with the first match in `*found`
// and the folder's length in `*folderLength`; INVALID_HANDLE_VALUE when no
// file matches or the pattern would not fit MAX_PATH.
HANDLE FindFirstSong(LPCSTR packagePath, WIN32_FIND_DATAA* found, size_t* folderLength);

// Whether at least one song file lies beside the package.
BOOL HasSongFiles(LPCSTR packagePath);
