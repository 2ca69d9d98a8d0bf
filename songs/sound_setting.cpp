// The saver's "Sound" value and the song-file search (see sound_setting.h).
#include "songs/sound_setting.h"

#include <cstdio>
#include <cstring>

namespace {

// The saver's name goes straight after the closing backslash; the prefix is 38 characters, so
// FormSoundKeyPath leaves room for a name of up to 217.
const char kSoundKeyPrefix[] = "Software\\Vantrel\\Made with Glimmerkit\\";
// The maker's key and the key above it, which DeleteSaverSettings tries to remove after the
// saver's own, deepest first.
const char kMakerKey[] = "Software\\Vantrel\\Made with Glimmerkit";
const char kVendorKey[] = "Software\\Vantrel";
const char kSoundValueName[] = "Sound";
// Begins with a backslash because FindFirstSong copies it right behind the folder, which stops
// before the last backslash; sizeof counts its terminating zero, so that copy also ends the
// string.
const char kSongPattern[] = "\\juk?????.*";

}  // namespace

BOOL FormSoundKeyPath(LPCSTR saverName, char (&keyPath)[256]) {
  keyPath[0] = '\0';
  if (saverName == nullptr || saverName[0] == '\0') return FALSE;
  // snprintf returns the length the whole path would have, so 256 or more means it was cut: a
  // 217-character name gives 255 and fits, and a 218-character one gives 256 and fails.
  int length = std::snprintf(keyPath, sizeof keyPath, "%s%s", kSoundKeyPrefix, saverName);
  if (length < 0 || length >= static_cast<int>(sizeof keyPath)) {
    keyPath[0] = '\0';
    return FALSE;
  }
  return TRUE;
}

LONG ReadSoundValue(LPCSTR saverName, DWORD* value) {
  char keyPath[256];
  if (!FormSoundKeyPath(saverName, keyPath)) return ERROR_FILE_NOT_FOUND;
  HKEY key = nullptr;
  LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_ALL_ACCESS, &key);
  if (status != ERROR_SUCCESS) return status;
  DWORD raw = 0;
  // Four bytes: a longer value fails with its status and leaves *value as it was.
  DWORD size = sizeof raw;
  status = RegQueryValueExA(key, kSoundValueName, nullptr, nullptr, reinterpret_cast<LPBYTE>(&raw), &size);
  RegCloseKey(key);
  if (status == ERROR_SUCCESS) *value = raw;
  return status;
}

LONG StoreSoundValue(LPCSTR saverName, DWORD value) {
  char keyPath[256];
  if (!FormSoundKeyPath(saverName, keyPath)) return ERROR_FILE_NOT_FOUND;
  HKEY key = nullptr;
  LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return status;
  status = RegSetValueExA(key, kSoundValueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(key);
  return status;
}

LONG DeleteSaverSettings(LPCSTR saverName) {
  char keyPath[256];
  if (!FormSoundKeyPath(saverName, keyPath)) return ERROR_FILE_NOT_FOUND;
  HKEY key = nullptr;
  // Opened only to learn that the key exists, so a missing key returns its status before any
  // delete is tried.
  LONG status = RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key);
  if (status != ERROR_SUCCESS) return status;
  RegCloseKey(key);
  status = RegDeleteKeyA(HKEY_CURRENT_USER, keyPath);
  if (status != ERROR_SUCCESS) return status;
  // The maker's keys, deepest first: each stays while another key is below it.
  if (RegDeleteKeyA(HKEY_CURRENT_USER, kMakerKey) == ERROR_SUCCESS) RegDeleteKeyA(HKEY_CURRENT_USER, kVendorKey);
  return ERROR_SUCCESS;
}

HANDLE FindFirstSong(LPCSTR packagePath, WIN32_FIND_DATAA* found, size_t* folderLength) {
  if (packagePath == nullptr) return INVALID_HANDLE_VALUE;
  const char* lastSlash = std::strrchr(packagePath, '\\');
  size_t folder = lastSlash != nullptr ? static_cast<size_t>(lastSlash - packagePath) : 0;
  char pattern[MAX_PATH];
  if (folder + sizeof kSongPattern > sizeof pattern) return INVALID_HANDLE_VALUE;
  std::memcpy(pattern, packagePath, folder);
  std::memcpy(pattern + folder, kSongPattern, sizeof kSongPattern);
  *folderLength = folder;
  return FindFirstFileA(pattern, found);
}

BOOL HasSongFiles(LPCSTR packagePath) {
  WIN32_FIND_DATAA found;
  size_t folderLength = 0;
  HANDLE search = FindFirstSong(packagePath, &found, &folderLength);
  if (search == INVALID_HANDLE_VALUE) return FALSE;
  FindClose(search);
  return TRUE;
}
