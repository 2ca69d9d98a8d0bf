/*
 * Drives a modal dialog from one static Script. RunScripted stores the script, resets the step
 * counter and runs DialogBoxParamA with ScriptedProc. ScriptedProc starts a repeating timer at
 * WM_INITDIALOG, and each tick runs one step, so the input a step injects is handled before the
 * next step runs. Press, Type and Click inject that input.
 */
#include "user/dialogs/dialog_driver.h"

#include <gtest/gtest.h>

#include <cctype>

#include "platform/clock.h"

namespace dialogtest {
namespace {

constexpr UINT_PTR kStepTimer = 0x5151;
constexpr UINT kStepMs = 10;
size_t nextStep = 0;

}  // namespace

Script& Current() {
  static Script script;
  return script;
}

INT_PTR CALLBACK ScriptedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  Script& script = Current();
  // onMessage sees messages before the switch, so answering true for WM_INITDIALOG also skips the
  // timer, and no step ever runs.
  if (script.onMessage && script.onMessage(dialog, message, wParam, lParam)) return TRUE;
  switch (message) {
    case WM_INITDIALOG:
      SetTimer(dialog, kStepTimer, kStepMs, nullptr);
      if (script.onInit) script.onInit(dialog);
      return script.initAnswer;
    case WM_TIMER:
      if (wParam != kStepTimer) return FALSE;
      if (nextStep < script.steps.size()) {
        // The counter advances before the step runs. A step that opens a nested modal loop still
        // gets this timer's ticks, and those ticks run the following steps rather than this one
        // again.
        Step step = script.steps[nextStep++];
        step(dialog);
      } else {
        ADD_FAILURE() << "the dialog is still open after the last step";
        EndDialog(dialog, -2);
      }
      return TRUE;
    case WM_COMMAND:
      script.commands.push_back(LOWORD(wParam));
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

INT_PTR RunScripted(LPCSTR name, Script script, HWND owner) {
  Current() = std::move(script);
  nextStep = 0;
  return DialogBoxParamA(GetModuleHandleA(nullptr), name, owner, ScriptedProc, 0);
}

void Press(UINT key) {
  platform::InjectKey(key, true);
  platform::InjectKey(key, false);
}

void PressWith(UINT modifier, UINT key) {
  platform::InjectKey(modifier, true);
  Press(key);
  // The modifier is let go by the next step: the dialog reads it while it
  // handles the key.
}

void Type(const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    // Letter key codes are the upper-case ASCII codes ('a' becomes 'A', 0x41), and digit key codes
    // equal their characters.
    if (std::islower(c)) Press(static_cast<UINT>(std::toupper(c)));
    else if (std::isdigit(c)) Press(c);
    else if (c == ' ') Press(VK_SPACE);
    else ADD_FAILURE() << "Type takes lower-case letters, digits and spaces";
  }
}

void Click(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  platform::InjectMouseButton(platform::MouseButton::kLeft, true, x, y);
  platform::InjectMouseButton(platform::MouseButton::kLeft, false, x, y);
}

void UseVirtualClock() { platform::ClockUseVirtual(1000000); }

}  // namespace dialogtest
