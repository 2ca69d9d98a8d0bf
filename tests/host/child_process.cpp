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

Child StartChild(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::pair<std::string, std::string>>& environment) {
  Child started;
  int errorPipe[2];
  if (pipe2(errorPipe, O_CLOEXEC) != 0) return started;
  pid_t child = fork();
  if (child == 0) {
    dup2(errorPipe[1], STDERR_FILENO);
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(errorPipe[1]);
  if (child < 0) {
    close(errorPipe[0]);
    return started;
  }
  started.pid = child;
  started.errors = errorPipe[0];
  return started;
}

ChildRun WaitForChild(const Child& started, unsigned timeoutMs) {
  ChildRun run;
  if (started.pid < 0) return run;
  pid_t child = started.pid;
  int errors = started.errors;
  long long deadline = NowMs() + timeoutMs;
  char buffer[4096];
  for (;;) {
    long long left = deadline - NowMs();
    if (left <= 0) {
      run.timedOut = true;
      kill(child, SIGKILL);
      break;
    }
    pollfd wait{errors, POLLIN, 0};
    if (poll(&wait, 1, static_cast<int>(left)) <= 0) continue;
    ssize_t got = read(errors, buffer, sizeof buffer);
    if (got <= 0) break;
    if (run.errors.size() < 65536) run.errors.append(buffer, static_cast<size_t>(got));
  }
  close(errors);
  int status = 0;
  if (!run.timedOut) {
    // Standard error closed; the exit follows at once, but stay bounded.
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (NowMs() > deadline) {
        run.timedOut = true;
        kill(child, SIGKILL);
        break;
      }
      usleep(1000);
    }
  }
  if (run.timedOut) waitpid(child, &status, 0);
  if (!run.timedOut && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.exitStatus = 128 + WTERMSIG(status);
  return run;
}

ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments,
                  const std::vector<std::pair<std::string, std::string>>& environment, unsigned timeoutMs) {
  return WaitForChild(StartChild(program, arguments, environment), timeoutMs);
}

}  // namespace host_test
