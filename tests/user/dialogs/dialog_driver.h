// Runs a dialog the way a person would use it: a test gives the steps (keys,
// clicks, checks), and the dialog's own loop runs them one at a time on a
// timer, each after the input of the step before has been handled.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/testing.h"
#include "win32.h"

namespace dialogtest {

using Step = std::function<void(HWND dialog)>;

struct Script {
  std::vector<Step> steps;
  INT_PTR initAnswer = TRUE;
  // Runs at WM_INITDIALOG before the answer.
  std::function<void(HWND dialog)> onInit;
  // Sees every message first; answering true handles it.
  std::function<bool(HWND, UINT, WPARAM, LPARAM)> onMessage;
  // Every WM_COMMAND id, in order. IDOK and IDCANCEL end the dialog with
  // their id unless onMessage handled them.
  std::vector<int> commands;
};

// The procedure that runs `Current()`.
INT_PTR CALLBACK ScriptedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
Script& Current();

// DialogBoxParamA with ScriptedProc and `script`; the steps run in order, and
// a dialog still open after the last one is ended with -2 (a test failure).
INT_PTR RunScripted(LPCSTR name, Script script, HWND owner = nullptr);

// Keys as a person types them.
void Press(UINT key);
void PressWith(UINT modifier, UINT key);
// Lower-case letters, digits and spaces.
void Type(const char* text);
// A left click at a control's centre, in screen coordinates.
void Click(HWND control);

// The layer's virtual clock and a headless screen, for every test here.
void UseVirtualClock();

}  // namespace dialogtest
