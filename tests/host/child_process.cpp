/*
 * Starts a program with pipes in place of its standard error and output, adds the given variables
 * to its environment, and reads both streams until both close. One deadline, taken from the
 * monotonic clock at the start, bounds both the reading and the wait for the exit. Past that
 * deadline the child is killed and the run is marked timed out, so a killed child reports 128 plus
 * 9. exitStatus otherwise holds the exit code, or 128 plus the signal number when a signal ended
 * the child.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace host_test {
namespace {

long long NowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

}  // namespace

ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments,
                  const std::vector<std::pair<std::string, std::string>>& environment, unsigned timeoutMs) {
  ChildRun run;
  int errorPipe[2], outputPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) return run;
  if (pipe2(outputPipe, O_CLOEXEC) != 0) {
    close(errorPipe[0]);
    close(errorPipe[1]);
    return run;
  }
  pid_t child = fork();
  if (child == 0) {
    dup2(errorPipe[1], STDERR_FILENO);
    dup2(outputPipe[1], STDOUT_FILENO);
    // setenv runs after fork, so only the child's environment changes, and each pair overwrites a
    // variable of that name.
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails: the parent then sees exit status 127.
    _exit(127);
  }
  close(errorPipe[1]);
  close(outputPipe[1]);
  long long deadline = NowMs() + timeoutMs;
  char buffer[4096];
  // Both streams are read until both are closed, so that neither fills up.
  pollfd streams[2] = {{errorPipe[0], POLLIN, 0}, {outputPipe[0], POLLIN, 0}};
  std::string* texts[2] = {&run.errors, &run.output};
  while (streams[0].fd >= 0 || streams[1].fd >= 0) {
    long long left = deadline - NowMs();
    if (left <= 0) {
      run.timedOut = true;
      kill(child, SIGKILL);
      break;
    }
    // A poll timeout or error only loops back to the deadline check, which ends the loop.
    if (poll(streams, 2, static_cast<int>(left)) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      ssize_t got = read(streams[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        close(streams[i].fd);
        streams[i].fd = -1;  // poll passes a negative descriptor by
      } else if (texts[i]->size() < 65536) {
        texts[i]->append(buffer, static_cast<size_t>(got));
      }
    }
  }
  for (const pollfd& stream : streams)
    if (stream.fd >= 0) close(stream.fd);
  int status = 0;
  if (!run.timedOut) {
    // Both streams closed; the exit follows at once, but stay bounded.
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (NowMs() > deadline) {
        run.timedOut = true;
        kill(child, SIGKILL);
        break;
      }
      usleep(1000);
    }
  }
  // Reaps the killed child so that status holds how it ended.
  if (run.timedOut) waitpid(child, &status, 0);
  if (!run.timedOut && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.exitStatus = 128 + WTERMSIG(status);
  return run;
}

}  // namespace host_test
