// A saver's photo-set choices in its settings key (see photo_set_choices.h).
#include "host/photo_set_choices.h"

#include "songs/sound_setting.h"

namespace {

// These value names sit in the same settings key as the saver's sound setting. Readers and writers
// below share them, so each value is found again under the name it was stored with.
const char kOrderValueName[] = "Set order";
const char kMinutesValueName[] = "Set minutes";
const char kMemberValueName[] = "Set member";
const char kRoundValueName[] = "Set round";

// A REG_DWORD-sized value, or nothing.
bool ReadDword(HKEY key, const char* name, DWORD* value) {
  DWORD raw = 0;
  DWORD size = sizeof raw;
  DWORD type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&raw), &size) != ERROR_SUCCESS) return false;
  // A value of another type, or of any size but four bytes, counts as absent. One larger than
  // `raw` already fails the query above with ERROR_MORE_DATA.
  if (type != REG_DWORD || size != sizeof raw) return false;
  *value = raw;
  return true;
}

// Checks the same ranges ReadPhotoSetChoices accepts, so whatever StorePhotoSetChoices writes
// reads back unchanged; for example, 0 or 61 minutes is refused.
bool Usable(const PhotoSetChoices& choices) {
  bool orderKnown = choices.order == PhotoSetOrder::InTurn || choices.order == PhotoSetOrder::Shuffled;
  return orderKnown && choices.minutes >= 1 && choices.minutes <= kPhotoSetMaxMinutes;
}

// The round as stored, empty when it is unusable.
std::vector<int> ReadRound(HKEY key) {
  // Room for at most 999 two-byte numbers. A longer stored round fails the query and reads as
  // empty.
  BYTE raw[2 * kPhotoSetMostMembers];
  DWORD size = sizeof raw;
  DWORD type = 0;
  if (RegQueryValueExA(key, kRoundValueName, nullptr, &type, raw, &size) != ERROR_SUCCESS) return {};
  // An odd byte count cannot be made of whole 16-bit words, so the round is dropped.
  if (type != REG_BINARY || size % 2 != 0) return {};
  std::vector<int> round;
  // Indexed directly by member number 1 to 999; slot 0 stays unused.
  bool seen[kPhotoSetMostMembers + 1] = {};
  for (DWORD i = 0; i < size; i += 2) {
    // The low byte comes first: bytes 0x05, 0x01 give 5 + 256 = 261.
    int member = raw[i] | raw[i + 1] << 8;
    // One bad or repeated number drops the whole round, not just the rest of it: 3, 7, 3 reads as
    // empty.
    if (member < 1 || member > kPhotoSetMostMembers || seen[member]) return {};
    seen[member] = true;
    round.push_back(member);
  }
  return round;
}

// The saver's key, opened for `access`; created when `create`.
bool OpenSaverKey(LPCSTR saverName, REGSAM access, bool create, HKEY* key) {
  char keyPath[256];
  if (!FormSoundKeyPath(saverName, keyPath)) return false;
  // Reading only opens an existing key, so a saver that has stored nothing never gets an empty key
  // made just by being read.
  if (!create) return RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, access, key) == ERROR_SUCCESS;
  return RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, key,
                         nullptr) == ERROR_SUCCESS;
}

}  // namespace

PhotoSetChoices ReadPhotoSetChoices(LPCSTR saverName) {
  PhotoSetChoices choices;
  char keyPath[256];
  if (!FormSoundKeyPath(saverName, keyPath)) return choices;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return choices;
  DWORD value = 0;
  // Each value is judged on its own: a bad order keeps the default order, while a good minutes
  // value is still taken.
  if (ReadDword(key, kOrderValueName, &value) && value <= static_cast<DWORD>(PhotoSetOrder::Shuffled)) {
    choices.order = static_cast<PhotoSetOrder>(value);
  }
  if (ReadDword(key, kMinutesValueName, &value) && value >= 1 && value <= kPhotoSetMaxMinutes) {
    choices.minutes = value;
  }
  RegCloseKey(key);
  return choices;
}

LONG StorePhotoSetChoices(LPCSTR saverName, const PhotoSetChoices& choices) {
  // Checked before the key is created, so a refused call neither creates the key nor writes
  // anything.
  if (!Usable(choices)) return ERROR_INVALID_PARAMETER;
  char keyPath[256];
  if (!FormSoundKeyPath(saverName, keyPath)) return ERROR_FILE_NOT_FOUND;
  HKEY key = nullptr;
  LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return status;
  DWORD order = static_cast<DWORD>(choices.order);
  status = RegSetValueExA(key, kOrderValueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&order), sizeof order);
  // Minutes are written only after the order succeeded. A failure here leaves the new order beside
  // the old minutes.
  if (status == ERROR_SUCCESS) {
    status = RegSetValueExA(key, kMinutesValueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&choices.minutes),
                            sizeof choices.minutes);
  }
  RegCloseKey(key);
  return status;
}

PhotoSetPlace ReadPhotoSetPlace(LPCSTR saverName) {
  PhotoSetPlace place;
  HKEY key = nullptr;
  // With no key, the place stays at member 0 and an empty round.
  if (!OpenSaverKey(saverName, KEY_READ, false, &key)) return place;
  DWORD member = 0;
  // An out-of-range member keeps 0 ("none"), while the round is still read on its own below.
  if (ReadDword(key, kMemberValueName, &member) && member >= 1 && member <= DWORD(kPhotoSetMostMembers))
    place.member = member;
  place.round = ReadRound(key);
  RegCloseKey(key);
  return place;
}

LONG StorePhotoSetPlace(LPCSTR saverName, const PhotoSetPlace& place) {
  HKEY key = nullptr;
  // The key is created when missing; a failure to form the path or to open the key is reported as
  // ERROR_FILE_NOT_FOUND.
  if (!OpenSaverKey(saverName, KEY_ALL_ACCESS, true, &key)) return ERROR_FILE_NOT_FOUND;
  LONG status = RegSetValueExA(key, kMemberValueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&place.member),
                               sizeof place.member);
  // An empty round removes any stored one. The deletion's result is ignored, so an absent value is
  // no error.
  if (status == ERROR_SUCCESS && place.round.empty()) {
    RegDeleteValueA(key, kRoundValueName);
  } else if (status == ERROR_SUCCESS) {
    std::vector<BYTE> raw;
    // Each member is split low byte first, the form ReadRound reverses: 261 gives 0x05, 0x01.
    for (int member : place.round) raw.push_back(BYTE(member)), raw.push_back(BYTE(member >> 8));
    status = RegSetValueExA(key, kRoundValueName, 0, REG_BINARY, raw.data(), DWORD(raw.size()));
  }
  RegCloseKey(key);
  return status;
}
