// Runs a program as a child process with extra environment, bounded in time,
// and reports how it ended and what it wrote on standard error; or starts it,
// so that the test can act on it while it runs, and waits for it later.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace host_test {

struct ChildRun {
  int exitStatus = -1;  // 0-255 when it exited
  bool timedOut = false;
  std::string errors;
};

// A child that runs, with the read end of its standard error.
struct Child {
  int pid = -1;
  int errors = -1;
};

Child StartChild(const std::string& program, const std::vector<std::string>& arguments,
                 const std::vector<std::pair<std::string, std::string>>& environment);
// Reads the child's standard error until it ends; killed after `timeoutMs`.
ChildRun WaitForChild(const Child& child, unsigned timeoutMs);

ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments,
                  const std::vector<std::pair<std::string, std::string>>& environment, unsigned timeoutMs = 60000);

}  // namespace host_test
