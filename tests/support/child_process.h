// The one way the tests run another program: as a child process with extra
// environment, in a folder of its choosing, bounded in time (the child and
// everything it started are killed at the limit), with what it wrote on
// standard output and standard error kept (the first MiB of each).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct ChildSetup {
  std::vector<std::pair<std::string, std::string>> environment;  // set over the test's own
  std::string directory;                                          // empty: the test's own
  unsigned timeoutMs = 60000;
};

struct ChildRun {
  int exitStatus = -1;  // 0-255 when it exited, 128 + the signal when one ended it
  bool timedOut = false;
  std::string output;
  std::string errors;
};

// Runs `program` (a path) with `arguments`; standard input is /dev/null.
ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments,
                  const ChildSetup& setup = {});

// Runs `command` through /bin/sh: for callers whose arguments are already
// quoted for the shell.
ChildRun RunShell(const std::string& command, const ChildSetup& setup = {});

}  // namespace test_support
