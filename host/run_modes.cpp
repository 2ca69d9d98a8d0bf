// The process's entry and its run modes: the command line names the mode by
// one letter after any blanks, hyphens and slashes; the mode's result is the
// process's exit code.
#include <cstdio>

#include "host/saver_host.h"
#include "host/xscreensaver_arguments.h"

namespace {

bool IsSkippedBeforeLetter(unsigned char c) { return c == ' ' || c == '-' || c == '/'; }

LPCSTR SkipBlanks(LPCSTR p) {
  while (*p == ' ') p = CharNextA(p);
  return p;
}

bool ReportsWin9x() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

int ShowSettingsOwnedBy(LPCSTR p) {
  HWND owner = nullptr;
  if (*p == ':') owner = reinterpret_cast<HWND>(static_cast<UINT_PTR>(ParseWindowHandle(p + 1)));
  if (owner == nullptr || !IsWindow(owner)) owner = GetForegroundWindow();
  return ShowSettingsBox(owner);
}

// The mode named at the start of `arguments`.
int Dispatch(LPCSTR arguments) {
  LPCSTR p = arguments;
  while (IsSkippedBeforeLetter(static_cast<unsigned char>(*p))) p = CharNextA(p);
  switch (static_cast<unsigned char>(*p)) {
    case '\0':
      return ShowSettingsBox(nullptr);
    case 'S':
    case 's':
      return RunSaver(nullptr);
    case 'P':
    case 'p':
    case 'L':
    case 'l':
      return StartPreview(SkipBlanks(CharNextA(p)));
    case 'C':
    case 'c':
      return ShowSettingsOwnedBy(CharNextA(p));
    case 'A':
    case 'a':
      if (!saverHost.isWin9x) return -1;
      return StartPasswordChange(SkipBlanks(CharNextA(p)));
    default:
      return -1;
  }
}

struct GuardedMode {
  LPCSTR arguments;
  int result;
};

void RunGuarded(void* context) {
  GuardedMode* mode = static_cast<GuardedMode*>(context);
  mode->result = Dispatch(mode->arguments);
}

// The system's own report of the fault decides what happens next.
LONG FaultFilter(LPEXCEPTION_POINTERS info, void*) { return UnhandledExceptionFilter(info); }

}  // namespace

LPSTR SkipProgramName(LPSTR commandLine) {
  LPSTR p = commandLine;
  if (*p == '"') {
    do {
      p = CharNextA(p);
    } while (*p != '\0' && *p != '"');
    if (*p == '"') ++p;
  } else if (static_cast<unsigned char>(*p) > ' ') {
    while (static_cast<unsigned char>(*p) > ' ') p = CharNextA(p);
  }
  while (*p != '\0' && static_cast<unsigned char>(*p) <= ' ') p = CharNextA(p);
  return p;
}

void SaverEntry() {
  LPSTR arguments = SkipProgramName(GetCommandLineA());
  char mode[32];
  if (TranslateXscreensaverArguments(arguments, mode, sizeof mode)) {
    if (mode[0] == 'S' && !DaemonWindowExists()) ExitProcess(static_cast<UINT>(kFaultExitCode));
    arguments = mode;
  }
  ExitProcess(static_cast<UINT>(RunSaverMode(GetModuleHandleA(nullptr), arguments)));
}

int RunSaverMode(HINSTANCE instance, LPSTR arguments) {
  saverHost.saverInstance = instance;
  saverHost.isWin9x = ReportsWin9x();
  GuardedMode mode{arguments, 0};
  if (!RunUnderExceptionGuard(RunGuarded, FaultFilter, &mode)) {
    // The mode was abandoned: tell the system no saver runs any more, and
    // never let the fault pass for success.
    SetSaverRunning(FALSE);
    return kFaultExitCode;
  }
  return mode.result;
}

UINT ParseWindowHandle(LPCSTR text) {
  UINT value = 0;
  for (LPCSTR p = text; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<UINT>(*p - '0');
  return value;
}

int StartPreview(LPCSTR text) {
  HWND host = reinterpret_cast<HWND>(static_cast<UINT_PTR>(ParseWindowHandle(text)));
  if (host == nullptr || !IsWindow(host)) {
    fprintf(stderr, "glimmer-saver: no window %u to draw the preview in\n", ParseWindowHandle(text));
    return -1;
  }
  return RunSaver(host);
}

int StartPasswordChange(LPCSTR text) {
  HWND owner = reinterpret_cast<HWND>(static_cast<UINT_PTR>(ParseWindowHandle(text)));
  if (owner == nullptr || !IsWindow(owner)) owner = GetForegroundWindow();
  ChangeSaverPassword(owner);
  return 0;
}
