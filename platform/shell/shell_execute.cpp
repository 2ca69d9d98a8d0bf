// ShellExecuteA through the desktop's opener. The address goes to xdg-open
// as one argument through posix_spawnp (never a shell), so spaces, quotes,
// ';' and '$' reach it exactly as written. The call waits a short, bounded
// time for the opener's answer: most openers hand the address to a running
// browser and end at once; one still working after the wait is taken as
// success and reaped by a thread of its own, so no zombie stays behind.
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "win32/kernel.h"
#include "win32/shell.h"

extern char** environ;

namespace {

constexpr auto kWaitForOpener = std::chrono::milliseconds(1500);
constexpr auto kPoll = std::chrono::milliseconds(5);

HINSTANCE Result(uintptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

// An address that the opener would read as an option, or that holds a
// control character (a line break hides the rest of a line in a log, and
// no address needs one).
bool Refused(const char* address) {
  if (address[0] == '-' || address[0] == '\0') return true;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(address); *p != '\0'; ++p) {
    if (*p < 0x20 || *p == 0x7F) return true;
  }
  return false;
}

}  // namespace

HINSTANCE WINAPI ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR, LPCSTR, int) {
  if (file == nullptr) return Result(SE_ERR_FNF);
  if (operation != nullptr && strcasecmp(operation, "open") != 0) return Result(SE_ERR_NOASSOC);
  if (Refused(file)) return Result(SE_ERR_ACCESSDENIED);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The opener reads nothing from us.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  char program[] = "xdg-open";
  char* argv[] = {program, const_cast<char*>(file), nullptr};
  pid_t child = 0;
  int failed = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return Result(failed == ENOENT ? SE_ERR_FNF : failed == ENOMEM ? SE_ERR_OOM : SE_ERR_ACCESSDENIED);

  auto deadline = std::chrono::steady_clock::now() + kWaitForOpener;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Result(42);
      // glibc's posix_spawnp reports a missing program as exit status 127.
      if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return Result(SE_ERR_FNF);
      return Result(SE_ERR_NOASSOC);
    }
    if (done < 0 && errno != EINTR) return Result(SE_ERR_NOASSOC);
    std::this_thread::sleep_for(kPoll);
  }
  // Still working: it has the address; a thread collects it when it ends.
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return Result(42);
}
