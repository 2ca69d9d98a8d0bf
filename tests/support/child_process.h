// The one way the tests run another program: as a child process with extra
// environment, in a folder of its choosing, bounded in time (the child and
// everything it started are killed at the limit), with what it wrote on
// standard output and standard error kept (the first MiB of each). Run to
// its end, or started and waited for later, so that the test can act on it
// (a signal, a window) while it runs.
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
  long peakKilobytes = 0;  // the child's largest resident size
  std::string output;
  std::string errors;
};

// A child that runs: its process (and group) id and the read ends of its
// standard output and standard error.
struct Child {
  int pid = -1;
  int output = -1;
  int errors = -1;
};

// Starts `program` (a path) with `arguments`, standard input /dev/null, so
// that the test can act on it while it runs; pid -1 when it cannot start.
// Every started child is waited for with WaitForChild.
Child StartChild(const std::string& program, const std::vector<std::string>& arguments,
                 const ChildSetup& setup = {});

// Reads what the child writes until it ends; it and what it started are
// killed `timeoutMs` after the call.
ChildRun WaitForChild(const Child& child, unsigned timeoutMs);

// Runs `program` (a path) with `arguments` to its end, within the setup's
// time limit.
ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments,
                  const ChildSetup& setup = {});

// Runs `command` through /bin/sh: for callers whose arguments are already
// quoted for the shell.
ChildRun RunShell(const std::string& command, const ChildSetup& setup = {});

}  // namespace test_support
