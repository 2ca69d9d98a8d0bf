// Runs a program as a child process with extra environment, bounded in time,
// and reports how it ended and what it wrote on standard output and error.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace host_test {

struct ChildRun {
  int exitStatus = -1;  // 0-255 when it exited
  bool timedOut = false;
  std::string errors;
  std::string output;
};

ChildRun RunChild(const std::string& program, const std::vector<std::string>& arguments,
                  const std::vector<std::pair<std::string, std::string>>& environment, unsigned timeoutMs = 60000);

}  // namespace host_test
