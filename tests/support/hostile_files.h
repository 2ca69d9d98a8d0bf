// Files that are no file to read, made in a test's scratch folder, and a way
// to run a call on one that cannot hang the test or eat the machine's
// memory when the code under test gets it wrong.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define GLIMMER_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GLIMMER_TEST_SANITIZED 1
#endif
#endif

namespace test_support {

enum class HostileKind {
  kFifo,        // an open for reading waits for a writer, a read for data
  kLinkToZero,  // a link to /dev/zero: reads never end
  kFolder,
  kSparse,   // a file of `bytes` (a hole, so nothing on disk) beyond a limit
  kRegular,  // an ordinary file holding `content`
};

// Makes `path` (which must not exist) as `kind`; false when it could not.
inline bool MakeHostileFile(const std::string& path, HostileKind kind, uint64_t bytes = 0,
                            const std::string& content = "") {
  switch (kind) {
    case HostileKind::kFifo: return mkfifo(path.c_str(), 0600) == 0;
    case HostileKind::kLinkToZero: return symlink("/dev/zero", path.c_str()) == 0;
    case HostileKind::kFolder: return mkdir(path.c_str(), 0700) == 0;
    case HostileKind::kSparse: {
      // The content first, so that a header can precede the hole.
      int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0) return false;
      bool made = write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()) &&
                  ftruncate(fd, static_cast<off_t>(bytes)) == 0;
      return close(fd) == 0 && made;
    }
    case HostileKind::kRegular: {
      std::ofstream out(path, std::ios::binary);
      out << content;
      return static_cast<bool>(out);
    }
  }
  return false;
}

// Runs `call` in a child process with at most `seconds` and, outside the
// sanitized build (whose shadow memory needs the address space), at most
// `extraBytes` more address space than the test has now. Gives what the
// call returned, or nothing when the child hung (it is killed), ran out of
// memory or crashed.
inline std::optional<long> RunBounded(const std::function<long()>& call, int seconds = 20,
                                      uint64_t extraBytes = 512ull << 20) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
#ifndef GLIMMER_TEST_SANITIZED
    unsigned long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE)) + extraBytes;
    if (pages != 0) setrlimit(RLIMIT_AS, &limit);
#endif
    long result = call();
    ssize_t put = write(ends[1], &result, sizeof result);
    _exit(put == sizeof result ? 0 : 1);
  }
  close(ends[1]);
  if (child < 0) {
    close(ends[0]);
    return std::nullopt;
  }
  long result = 0;
  size_t got = 0;
  pollfd wait{ends[0], POLLIN, 0};
  while (got < sizeof result && poll(&wait, 1, seconds * 1000) > 0) {
    ssize_t n = read(ends[0], reinterpret_cast<char*>(&result) + got, sizeof result - got);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  close(ends[0]);
  kill(child, SIGKILL);  // gone already when it answered
  waitpid(child, nullptr, 0);
  if (got != sizeof result) return std::nullopt;
  return result;
}

}  // namespace test_support
