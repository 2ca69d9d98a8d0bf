/*
 * Every message that reaches this ScreenSaverProc is appended to a list local to the process, and
 * the answer planted by SetScreenAnswer may then settle the result. Otherwise the message goes on
 * to SaverDefaultProc. The list and the answer are function-local statics, so both are built on
 * first use, even when the first use is a window-procedure call.
 */
#include "stand_in_screen.h"

namespace host_test {
namespace {

ScreenAnswer& Answer() {
  static ScreenAnswer answer;
  return answer;
}

}  // namespace

std::vector<Reached>& ReachedScreen() {
  static std::vector<Reached> reached;
  return reached;
}

void ClearReached() { ReachedScreen().clear(); }

bool ScreenSaw(UINT message) {
  for (const Reached& seen : ReachedScreen())
    if (seen.message == message) return true;
  return false;
}

void SetScreenAnswer(ScreenAnswer answer) { Answer() = std::move(answer); }

}  // namespace host_test

extern "C" LRESULT CALLBACK ScreenSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  host_test::ReachedScreen().push_back({message, wParam, lParam});
  LRESULT planted = 0;
  // An empty std::function tests false, so after a default-constructed answer has been set every
  // message goes on to SaverDefaultProc.
  if (host_test::Answer() && host_test::Answer()(window, message, wParam, lParam, &planted)) return planted;
  return SaverDefaultProc(window, message, wParam, lParam);
}
