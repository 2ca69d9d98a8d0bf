// A photo set: beside the package NAME.DAT, a folder NAME.set holding more
// packages of the same saver, 002.DAT, 003.DAT, ..., each with its own
// pictures. The saver screen has its scene windows show one member after
// another, each for the minutes the person chose, round and round, in turn
// or shuffled (host/photo_set_choices.h). The scene windows stay, and with
// them the angles and the songs, which are those beside the package.
//
// Every photo gets seen: the saver keeps the member it shows in the saver's
// settings key, and the next start goes on from the member after it, so
// short idle spells and a manager's restarts walk the whole set. The first
// start of a saver shows the package itself, as a saver without a set does:
// the photos its maker chose first, and what its preview shows. A preview
// goes on from the same place but leaves it as it was.
//
// A step never waits for a decode: the next member's pictures decode on
// their own threads ahead of the step (kPhotoSetPrepareLead before it) and
// the scenes swap them in once they are there; a step that comes before
// they are looks again every kPhotoSetRetryInterval. A preparation tries a
// few members at most; one that cannot be opened or shows no picture is
// passed over, and the rest wait for the next step. The package itself is
// always one of the turns. A scene built anew (the focus back) starts from
// the member shown, or, when that is gone, from the next member that opens.
//
// Without a set folder holding a member, nothing of this runs: no timer.
#pragma once

#include <vector>

#include "host/photo_set_choices.h"
#include "win32.h"

struct PhotoSet {
  // The set folder (Windows-style); empty when the package has no set.
  char setFolder[MAX_PATH] = {};
  // The package itself (Windows-style): member 1.
  char packagePath[MAX_PATH] = {};
  // The saver's name: its settings key. Empty: nothing is remembered.
  char saverName[256] = {};
  // Whether the member shown is remembered (full-screen only).
  bool remember = false;
  PhotoSetOrder order = PhotoSetOrder::InTurn;
  UINT memberInterval = 0;
  // The member shown: 1 for the package itself, else the number of NNN.DAT.
  int shownMember = 1;
  // The file the scene takes its pictures from: the member shown; empty
  // while it is the package itself.
  char memberPath[MAX_PATH] = {};
  // The member the last preparation tried last, shown or not: the next one
  // goes on after it.
  int lastTried = 1;
  // Shuffled: the round under way, member numbers in the order they show.
  std::vector<int> round;
  // The members the scenes are preparing (member numbers, in the order
  // tried); empty when none is. Shuffled, with each the round it belongs
  // to: looking ahead past a round's end makes the next round, which
  // becomes the set's only once one of its members shows.
  std::vector<int> preparing;
  std::vector<std::vector<int>> preparingRounds;
  // A step came and its member is not swapped in yet.
  bool stepDue = false;
  // What starting the step timer answered; 0 without a set.
  UINT_PTR stepTimerSet = 0;
};

constexpr UINT_PTR kPhotoSetTimer = 9;
constexpr UINT_PTR kPhotoSetPrepareTimer = 10;
constexpr UINT_PTR kPhotoSetRetryTimer = 11;
// The next member starts decoding this long before its step.
constexpr UINT kPhotoSetPrepareLead = 15000;
// A step whose member is still decoding looks again this often.
constexpr UINT kPhotoSetRetryInterval = 100;
// A preparation tries at most this many members (the package itself
// counts); when none shows a picture the scenes stay as they are until the
// next step, which goes on from the last one tried.
constexpr int kPhotoSetTriesPerStep = 4;

// WM_CREATE of the saver window: looks for the set of the package at
// `packagePath` and, when it holds a member, reads the choices and the place
// of the saver `saverName`, chooses the member to start from and starts the
// timers on `window`. `remember`: the members shown are stored.
void StartPhotoSet(PhotoSet& set, HWND window, const char* packagePath, const char* saverName, bool remember);

// The member a scene built now shows (Windows-style path; empty for the
// package itself): the member shown, or when it no longer opens the next one
// that does, which becomes the member shown.
void PhotoSetSceneMember(HWND window, char* path);

// The saver window's timers kPhotoSetTimer, kPhotoSetPrepareTimer and
// kPhotoSetRetryTimer. Nothing while the scenes are away with the focus
// (they come back with the member shown).
void PhotoSetTimer(HWND window, UINT_PTR timer);

// WM_DESTROY: the timers go.
void StopPhotoSet(PhotoSet& set, HWND window);
