// A photo set: beside the package NAME.DAT, a folder NAME.set holding more
// packages of the same saver, 002.DAT, 003.DAT, ..., each with its own
// pictures. The saver screen shows the package first, as it would without a
// set, then every minute has its scene window show the next member's
// pictures and settings, round and round. The scene window stays, and with
// it the angles and the songs, which are those beside the package. A member
// that cannot be opened or shows no picture is passed over; the package
// itself is always one of the turns. A step never waits long: a few
// members at most, each given up when input comes (tried again at the next
// step) or when its pictures take too long. A scene built anew (the focus back)
// starts from the member shown.
//
// Without a set folder holding a member, nothing of this runs: no timer.
#pragma once

#include "win32.h"

struct PhotoSet {
  // The set folder (Windows-style); empty when the package has no set.
  char setFolder[MAX_PATH] = {};
  // The member shown: 1 for the package itself, else the number of NNN.DAT.
  int shownMember = 1;
  // The file the scene takes its pictures from: the member shown; empty
  // while it is the package itself.
  char memberPath[MAX_PATH] = {};
  // The member the last step tried last, shown or not: the next step goes
  // on after it.
  int lastTried = 1;
  // What starting the step timer answered; 0 without a set.
  UINT_PTR stepTimerSet = 0;
};

constexpr UINT_PTR kPhotoSetTimer = 9;
// Each member of a set is shown this long.
constexpr UINT kPhotoSetMemberInterval = 60000;
// A step tries at most this many members (the package itself counts); when
// none shows a picture the scenes stay as they are until the next step,
// which goes on from the last one tried.
constexpr int kPhotoSetTriesPerStep = 4;

// WM_CREATE of the saver window: looks for the set of the package at
// `packagePath` and, when it holds a member, starts the step timer on
// `window`.
void StartPhotoSet(PhotoSet& set, HWND window, const char* packagePath);

// The step timer's tick: the scene of the saver window `window` shows the
// next member that has a picture. Nothing while the scene is away with the
// focus (it comes back with the member shown last).
void StepPhotoSet(HWND window);

// WM_DESTROY: the step timer goes.
void StopPhotoSet(PhotoSet& set, HWND window);
