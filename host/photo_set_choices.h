// What the person chose for a saver's photo set, kept in the saver's
// settings key beside "Sound" (songs/sound_setting.h owns the key's path):
//
//   HKEY_CURRENT_USER\Software\Vantrel\Made with Glimmerkit\NAME
//     "Set order"    REG_DWORD  0 = in turn, going on where the last run
//                               stopped (the default); 1 = shuffled, a new
//                               order each round
//     "Set minutes"  REG_DWORD  how long each member shows, 1 to 60 (default 1)
//
// `glimmerkit` writes them; the saver reads them when its photo set starts.
// A value that is missing, of another size or out of range (a hand-edited
// settings file) reads as the default.
#pragma once

#include <vector>

#include "win32.h"

enum class PhotoSetOrder : DWORD { InTurn = 0, Shuffled = 1 };

constexpr DWORD kPhotoSetDefaultMinutes = 1;
constexpr DWORD kPhotoSetMaxMinutes = 60;

struct PhotoSetChoices {
  PhotoSetOrder order = PhotoSetOrder::InTurn;
  DWORD minutes = kPhotoSetDefaultMinutes;
};

// The choices of the saver called `saverName`; the defaults for whatever is
// missing or unusable.
PhotoSetChoices ReadPhotoSetChoices(LPCSTR saverName);

// Creates the saver's key when needed and writes both values. ERROR_SUCCESS,
// or the error; ERROR_INVALID_PARAMETER (nothing written) for an order or a
// number of minutes out of range.
LONG StorePhotoSetChoices(LPCSTR saverName, const PhotoSetChoices& choices);

// Where the saver's set stands, kept by the saver itself in the same key so
// that the next start goes on from the member after the one shown last:
//
//     "Set member"   REG_DWORD   the member shown last: 1 for the package
//                                itself, N for NAME.set\NNN.DAT
//     "Set round"    REG_BINARY  shuffled only: the round under way, the
//                                members' numbers as 16-bit little-endian
//                                words in the order they show
//
// A value missing or unusable reads as none: a member outside 1 to 999, a
// round of odd length, with a number outside 1 to 999 or with one twice.
struct PhotoSetPlace {
  DWORD member = 0;  // 0: none stored
  std::vector<int> round;
};

constexpr int kPhotoSetMostMembers = 999;

PhotoSetPlace ReadPhotoSetPlace(LPCSTR saverName);

// Writes both values (an empty round deletes "Set round"). ERROR_SUCCESS,
// or the error.
LONG StorePhotoSetPlace(LPCSTR saverName, const PhotoSetPlace& place);
