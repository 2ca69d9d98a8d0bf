/*
 * Starts a program in a forked child whose standard output and standard error go to pipes, then
 * reads both pipes until they close or a deadline passes. StartChild returns the process id and
 * the two read ends. WaitForChild must follow each successful start, because it closes those ends
 * and reaps the child. At the deadline it kills the child's whole process group. RunChild and
 * RunShell chain the two calls.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace test_support {
namespace {

// Each stream keeps at most this much plus one last 4096-byte chunk. Reads go on past it so that
// the pipe keeps draining and the child never blocks on a full pipe.
constexpr size_t kKeptBytes = 1 << 20;

// A monotonic clock, so a change to the wall clock cannot move the deadline.
long long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// Runs only in the forked child and never returns. Exec replaces the process, or it exits with 126
// when the folder cannot be entered and with 127 when exec fails.
[[noreturn]] void StartInChild(const std::string& program, const std::vector<std::string>& arguments,
                               const ChildSetup& setup, int outputPipe, int errorPipe) {
  // A group of its own, so that the limit reaches whatever it started.
  setpgid(0, 0);
  int nothing = open("/dev/null", O_RDONLY);
  if (nothing >= 0) dup2(nothing, STDIN_FILENO);
  // The pipe ends are O_CLOEXEC, but dup2 copies are not, so only the standard descriptors survive
  // the exec.
  dup2(outputPipe, STDOUT_FILENO);
  dup2(errorPipe, STDERR_FILENO);
  if (!setup.directory.empty() && chdir(setup.directory.c_str()) != 0) _exit(126);
  for (const auto& [name, value] : setup.environment) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

Child StartChild(const std::string& program, const std::vector<std::string>& arguments, const ChildSetup& setup) {
  Child started;
  int outputPipe[2];
  int errorPipe[2];
  // On failure the pid stays -1, which WaitForChild treats as nothing to wait for.
  if (pipe2(outputPipe, O_CLOEXEC) != 0) return started;
  if (pipe2(errorPipe, O_CLOEXEC) != 0) {
    close(outputPipe[0]);
    close(outputPipe[1]);
    return started;
  }
  pid_t child = fork();
  if (child == 0) StartInChild(program, arguments, setup, outputPipe[1], errorPipe[1]);
  // The parent drops its write ends so that reads see end-of-file once the child and all it
  // started have closed theirs.
  close(outputPipe[1]);
  close(errorPipe[1]);
  if (child < 0) {
    close(outputPipe[0]);
    close(errorPipe[0]);
    return started;
  }
  setpgid(child, child);  // as the child does: whichever runs first
  started.pid = child;
  started.output = outputPipe[0];
  started.errors = errorPipe[0];
  return started;
}

ChildRun WaitForChild(const Child& started, unsigned timeoutMs) {
  ChildRun run;
  if (started.pid <= 0) return run;
  pid_t child = started.pid;
  long long deadline = NowMs() + timeoutMs;
  // Poll ignores a pollfd whose fd is -1, so a closed stream drops out of the loop.
  pollfd open[2] = {{started.output, POLLIN, 0}, {started.errors, POLLIN, 0}};
  std::string* kept[2] = {&run.output, &run.errors};
  char buffer[4096];
  // Read both until the child and whatever it started close them.
  while (open[0].fd >= 0 || open[1].fd >= 0) {
    long long left = deadline - NowMs();
    if (left <= 0) {
      run.timedOut = true;
      break;
    }
    // An interrupted poll or a timeout returns here to recheck the deadline.
    if (poll(open, 2, static_cast<int>(left)) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (open[i].fd < 0 || open[i].revents == 0) continue;
      ssize_t got = read(open[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        close(open[i].fd);
        open[i].fd = -1;
      } else if (kept[i]->size() < kKeptBytes) {
        kept[i]->append(buffer, static_cast<size_t>(got));
      }
    }
  }
  for (pollfd& end : open)
    if (end.fd >= 0) close(end.fd);
  int status = 0;
  // The pipes closed; the exit follows at once, but stay bounded.
  rusage usage{};
  // Checks for the exit without blocking, until the deadline.
  while (!run.timedOut && wait4(child, &status, WNOHANG, &usage) == 0) {
    if (NowMs() > deadline)
      run.timedOut = true;
    else
      usleep(1000);
  }
  if (run.timedOut) {
    // Both calls are made in case the child never became a group leader.
    kill(-child, SIGKILL);
    kill(child, SIGKILL);
    wait4(child, &status, 0, &usage);
  }
  run.peakKilobytes = usage.ru_maxrss;
  if (!run.timedOut && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  // For example, SIGKILL (9) gives 137, which also covers a killed, timed-out child.
  if (WIFSIGNALED(status)) run.exitStatus = 128 + WTERMSIG(status);
  return run;
}

ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments, const ChildSetup& setup) {
  return WaitForChild(StartChild(program, arguments, setup), setup.timeoutMs);
}

ChildRun RunShell(const std::string& command, const ChildSetup& setup) {
  return RunChild("/bin/sh", {"-c", command}, setup);
}

}  // namespace test_support
