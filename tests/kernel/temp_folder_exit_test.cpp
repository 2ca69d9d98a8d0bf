// The replacement for a refused temporary folder goes with the process that
// made it, whichever way it ends: real processes, ended for real.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "tests/support/scratch_folder.h"

namespace {

struct Ending {
  std::string output;  // at most 4 KiB of it
  int status = -1;     // as waitpid gives it; -1 when the probe was killed for hanging
};

// Runs the probe with XDG_RUNTIME_DIR = `runtime`, at most 30 s.
Ending RunProbe(const std::string& runtime, const std::string& way) {
  Ending ending;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return ending;
  pid_t child = fork();
  if (child == 0) {
    dup2(ends[1], STDOUT_FILENO);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    execl(TEMP_FOLDER_PROBE, TEMP_FOLDER_PROBE, way.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  char buffer[4096];
  pollfd wait{ends[0], POLLIN, 0};
  bool hung = false;
  while (ending.output.size() < sizeof buffer) {
    if (poll(&wait, 1, 30 * 1000) <= 0) {
      hung = true;
      break;
    }
    ssize_t got = read(ends[0], buffer, sizeof buffer - ending.output.size());
    if (got <= 0) break;
    ending.output.append(buffer, static_cast<size_t>(got));
  }
  close(ends[0]);
  if (hung) kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  if (!hung) ending.status = status;
  return ending;
}

std::string FolderOf(const std::string& output) {
  size_t at = output.find("folder=");
  if (at == std::string::npos) return "";
  size_t end = output.find('\n', at);
  return platform::ToHostPath(output.substr(at + 7, end - at - 7).c_str());
}

TEST(TempFolderReplacement, GoesWithWhatIsInItOnEveryWayOut) {
  // Tests may run as root, whose folders no one else can own: the usual
  // folder is refused the other ways the check knows.
  const struct {
    const char* what;
    std::function<void(const std::string& usual)> refuse;
  } places[] = {
      {"a file in the folder's place", [](const std::string& usual) { close(creat(usual.c_str(), 0600)); }},
      {"a folder open to everyone",
       [](const std::string& usual) {
         mkdir(usual.c_str(), 0700);
         chmod(usual.c_str(), 01777);
       }},
  };
  const struct {
    const char* way;
    std::function<bool(int status)> expected;
  } ways[] = {
      {"exit", [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }},
      {"return", [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }},
      {"signal", [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM; }},
      // Killed by the fault (or, in the sanitized build, ended by its report).
      {"fault", [](int status) { return WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0); }},
  };
  for (const auto& place : places) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(place.what) + ", " + way.way);
      ScratchFolder scratch;
      scratch.MakeFolder("runtime");
      place.refuse(scratch.Host("runtime/glimmerkit"));
      Ending ending = RunProbe(scratch.Host("runtime"), way.way);
      ASSERT_NE(ending.status, -1) << "the probe hung";
      EXPECT_TRUE(way.expected(ending.status)) << ending.status;
      std::string folder = FolderOf(ending.output);
      std::string replacements = "/tmp/glimmerkit-" + std::to_string(geteuid()) + "-";
      ASSERT_EQ(folder.rfind(replacements, 0), 0u) << ending.output;
      EXPECT_FALSE(HostExists(folder)) << folder;
      // Left for the next case only when the process failed to remove it.
      if (HostExists(folder)) std::system(("rm -r -- '" + folder + "'").c_str());
    }
  }
}

}  // namespace
