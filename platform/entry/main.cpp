// The process entry: hands the arguments to the layer and runs the engine's
// WinMain with the command line after the program's name, as the platform's
// runtime does; the process then ends through ExitProcess. A termination
// signal ends the session first (termination_signals.h). Without a display
// and an argument it says so and ends at once.
#include <malloc.h>

#include <cerrno>  // program_invocation_short_name
#include <cstdio>

#include "platform/backend.h"
#include "termination_signals.h"
#include "platform/process.h"
#include "win32/kernel.h"

namespace {

// The runtime's cut: past the quoted (or blank-free) program name, then past
// the blanks that follow it.
LPSTR ArgumentsOf(LPSTR line) {
  LPSTR p = line;
  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"') ++p;
    if (*p == '"') ++p;
  } else {
    while (static_cast<unsigned char>(*p) > ' ') ++p;
  }
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  // The software renderer allocates and frees megabytes in every frame. With
  // glibc's adaptive limits the freed top of the heap went back to the
  // kernel each time and was faulted in again the next frame (a fifth of
  // the saver's CPU a frame on Wayland, at 1920x1080); kept, it costs no
  // more peak memory. Blocks of 32 MB and more (whole pictures) are still
  // mapped on their own and returned when freed.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // With no argument the program opens its settings dialog: on the screen
  // the layer keeps when no display is named, nobody could see or close it.
  if (argc <= 1 && platform::NoDisplayNamed()) {
    fprintf(stderr,
            "%s: no display to show the settings on (DISPLAY is not set); run it on a display, or see --help\n",
            program_invocation_short_name);
    return 1;
  }
  platform::WatchTerminationSignals();
  platform::SetProcessArguments(argc, argv);
  const int kShowNormal = 1;
  int result = WinMain(GetModuleHandleA(nullptr), nullptr, ArgumentsOf(GetCommandLineA()), kShowNormal);
  ExitProcess(static_cast<UINT>(result));
}
