// The process's entry and its run modes: the command line names the mode by
// one letter after any blanks, hyphens and slashes; the mode's result is the
// process's exit code. --help, -h and --version, each as the whole command
// line, are answered on standard output instead.
#include <cstdio>
#include <cstring>

#include "host/saver_host.h"
#include "host/xscreensaver_arguments.h"

namespace {

// Skipping these before the letter makes "/s", "-s", " s" and "--s" all name the same mode.
bool IsSkippedBeforeLetter(unsigned char c) { return c == ' ' || c == '-' || c == '/'; }

// Skips only spaces; tabs stay and are read as the argument's first character.
LPCSTR SkipBlanks(LPCSTR p) {
  while (*p == ' ') p = CharNextA(p);
  return p;
}

// A failed version query counts as not the 95/98 family.
bool ReportsWin9x() {
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS;
}

int ShowSettingsOwnedBy(LPCSTR p) {
  HWND owner = nullptr;
  // "/c:1234" takes 1234 as the owner; "/c 1234" has no colon, so its number is ignored.
  if (*p == ':') owner = reinterpret_cast<HWND>(static_cast<UINT_PTR>(ParseWindowHandle(p + 1)));
  // Zero, or a number that names no current window, falls back to the foreground window.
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
      // SkipBlanks lets both "/p 1234" and "/p1234" reach the handle digits.
      return StartPreview(SkipBlanks(CharNextA(p)));
    case 'C':
    case 'c':
      return ShowSettingsOwnedBy(CharNextA(p));
    case 'A':
    case 'a':
      // Elsewhere the password mode fails with -1, exactly like an unknown letter.
      if (!saverHost.isWin9x) return -1;
      return StartPasswordChange(SkipBlanks(CharNextA(p)));
    default:
      return -1;
  }
}

// The guard passes a single pointer, so this record carries the arguments in and the mode's result
// out.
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

// The program's own file name, for the texts it prints.
const char* ProgramName(char* path, DWORD size) {
  DWORD length = GetModuleFileNameA(nullptr, path, size);
  // A failed call, or a path cut short by the buffer (length equal to size), falls back to a fixed
  // name.
  if (length == 0 || length >= size) return "glimmer-saver";
  const char* slash = strrchr(path, '\\');
  // Only the part after the last backslash is kept; a path with none is returned whole.
  return slash != nullptr ? slash + 1 : path;
}

}  // namespace

bool AnswerInformationRequest(LPCSTR arguments) {
  // Exact whole-text matches only: "--help x" goes to dispatch, and "/h" reaches letter 'h' and
  // fails with -1.
  bool help = strcmp(arguments, "--help") == 0 || strcmp(arguments, "-h") == 0;
  bool version = strcmp(arguments, "--version") == 0;
  if (!help && !version) return false;
  char path[MAX_PATH];
  const char* name = ProgramName(path, sizeof path);
  if (version) {
    printf("glimmer-saver %s\n", GLIMMER_VERSION);
  } else {
    printf(
        "usage: %s [/s | /p HANDLE | /c[:HANDLE] | /a HANDLE | --root | --window-id ID]\n"
        "\n"
        "A photo-solid screen saver: the pictures of its content package on a\n"
        "turning panel, pyramid or cube, its banner line and its songs. The package\n"
        "is NAME.DAT in <data root>/vantrel/ssavers/NAME/, else beside the program,\n"
        "where NAME is the program's file name without its extension.\n"
        "\n"
        "  /s              the saver, full screen\n"
        "  /p HANDLE       a preview in the window HANDLE (also /l)\n"
        "  /c[:HANDLE]     the settings dialog (also with no argument)\n"
        "  /a HANDLE       change the saver's password (Windows 95/98 family only)\n"
        "  --root          as a program of xscreensaver, in the daemon's window\n"
        "  --window-id ID  a preview in the window ID\n"
        "  --help, -h      this text\n"
        "  --version       the version\n"
        "\n"
        "'glimmerkit pack' makes a package and 'glimmerkit install' a saver of it.\n",
        name);
  }
  // The caller ends the process with ExitProcess at once, so the text is pushed out here first.
  fflush(stdout);
  return true;
}

LPSTR SkipProgramName(LPSTR commandLine) {
  LPSTR p = commandLine;
  // A quoted name runs to its closing quote: "\"C:\\x y.scr\" /s" leaves "/s". An unclosed quote
  // eats the whole line, leaving empty arguments, which open the settings.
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
  if (AnswerInformationRequest(arguments)) ExitProcess(0);
  char mode[32];
  // xscreensaver options are rewritten into a mode text in `mode`. A full-screen run when
  // DaemonWindowExists reports no daemon window ends at once with the fault code.
  if (TranslateXscreensaverArguments(arguments, mode, sizeof mode)) {
    if (mode[0] == 'S' && !DaemonWindowExists()) ExitProcess(static_cast<UINT>(kFaultExitCode));
    arguments = mode;
  }
  ExitProcess(static_cast<UINT>(RunSaverMode(GetModuleHandleA(nullptr), arguments)));
}

int RunSaverMode(HINSTANCE instance, LPSTR arguments) {
  // Both are recorded before dispatch, because Dispatch reads isWin9x to allow the password mode.
  saverHost.saverInstance = instance;
  saverHost.isWin9x = ReportsWin9x();
  // The result stays 0 unless Dispatch returns.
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
  // Decimal digits only, with no sign or hex: "12ab" gives 12 and "x12" gives 0.
  for (LPCSTR p = text; *p >= '0' && *p <= '9'; ++p) value = value * 10 + static_cast<UINT>(*p - '0');
  return value;
}

int StartPreview(LPCSTR text) {
  HWND host = reinterpret_cast<HWND>(static_cast<UINT_PTR>(ParseWindowHandle(text)));
  if (host == nullptr || !IsWindow(host)) {
    // The text is parsed again to print the number that was asked for.
    fprintf(stderr, "glimmer-saver: no window %u to draw the preview in\n", ParseWindowHandle(text));
    return -1;
  }
  return RunSaver(host);
}

int StartPasswordChange(LPCSTR text) {
  HWND owner = reinterpret_cast<HWND>(static_cast<UINT_PTR>(ParseWindowHandle(text)));
  if (owner == nullptr || !IsWindow(owner)) owner = GetForegroundWindow();
  ChangeSaverPassword(owner);
  // The mode reports 0 whatever the password change did.
  return 0;
}
