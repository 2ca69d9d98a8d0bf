// Tells whether another program holds the X keyboard or pointer grab: it
// tries to take each for itself on the root window and gives it back at once.
// Prints "keyboard free|grabbed pointer free|grabbed"; exit 0 when both are
// free, 1 when either is held, 2 without a display.
#include <X11/Xlib.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 2;
  Window root = DefaultRootWindow(display);
  int keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (keyboard == GrabSuccess) XUngrabKeyboard(display, CurrentTime);
  int pointer = XGrabPointer(display, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, None, None,
                             CurrentTime);
  if (pointer == GrabSuccess) XUngrabPointer(display, CurrentTime);
  XCloseDisplay(display);
  std::printf("keyboard %s pointer %s\n", keyboard == GrabSuccess ? "free" : "grabbed",
              pointer == GrabSuccess ? "free" : "grabbed");
  return keyboard == GrabSuccess && pointer == GrabSuccess ? 0 : 1;
}
