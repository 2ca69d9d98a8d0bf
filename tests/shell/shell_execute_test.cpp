// ShellExecuteA with a stand-in xdg-open placed first on PATH: the address
// arrives as one exact argument, failures give 32 or less, unsafe addresses
// start nothing, and a slow opener is not waited for without end nor left a
// zombie.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/scratch_folder.h"
#include "win32.h"

namespace {

class Shell : public ::testing::Test {
 protected:
  void SetUp() override { oldPath_ = getenv("PATH") != nullptr ? getenv("PATH") : ""; }
  void TearDown() override { setenv("PATH", oldPath_.c_str(), 1); }

  // An opener that writes its argument count and arguments, one a line (a
  // NUL after each), to `log`, and ends with `status` after `sleep` seconds.
  void InstallOpener(int status, int sleep = 0) {
    std::string script = "#!/bin/sh\n";
    if (sleep > 0) script += "sleep " + std::to_string(sleep) + "\n";
    script += "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > '" +
              folder_.Host("log") + "'\nexit " + std::to_string(status) + "\n";
    folder_.Write("xdg-open", script);
    chmod(folder_.Host("xdg-open").c_str(), 0700);
    setenv("PATH", (folder_.Host() + ":" + oldPath_).c_str(), 1);
  }

  std::string Log() const {
    std::ifstream in(folder_.Host("log"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  static uintptr_t Open(const char* address) {
    return reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_SHOWMAXIMIZED));
  }

  ScratchFolder folder_;
  std::string oldPath_;
};

TEST_F(Shell, TheAddressArrivesAsOneExactArgument) {
  InstallOpener(0);
  const char* addresses[] = {
      "http://www.example.com/",
      "http://example.com/a b \"c\" 'd'; rm -rf $HOME `x` $(y) | z & *",
      "ftp://ftp.example.com/softlib/opengl95.exe",
  };
  for (const char* address : addresses) {
    SCOPED_TRACE(address);
    EXPECT_GT(Open(address), 32u);
    EXPECT_EQ(Log(), std::string("1\n") + address + std::string(1, '\0'));
  }
}

TEST_F(Shell, FailuresGiveThirtyTwoOrLessAndUnsafeAddressesStartNothing) {
  InstallOpener(4);
  EXPECT_LE(Open("http://example.com/"), 32u);
  EXPECT_EQ(Log(), std::string("1\nhttp://example.com/") + '\0');
  std::remove(folder_.Host("log").c_str());

  InstallOpener(0);
  const char* refused[] = {"-", "--help", "-e http://x", "http://x\nsecond", "http://x\ty", "http://x\x1b[2J", ""};
  for (const char* address : refused) {
    SCOPED_TRACE(address);
    EXPECT_EQ(Open(address), static_cast<uintptr_t>(SE_ERR_ACCESSDENIED));
  }
  EXPECT_EQ(Log(), "");  // the opener never ran
  EXPECT_LE(reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "print", "http://x", nullptr, nullptr, 0)), 32u);
  EXPECT_EQ(Log(), "");

  // No opener anywhere on the path.
  setenv("PATH", folder_.Host("nothing-here").c_str(), 1);
  EXPECT_EQ(Open("http://example.com/"), static_cast<uintptr_t>(SE_ERR_FNF));
}

TEST_F(Shell, ASlowOpenerIsNotWaitedForAndLeavesNoZombie) {
  InstallOpener(0, 4);
  EXPECT_GT(Open("http://example.com/slow"), 32u);
  // The call came back while the opener still ran (it writes after its sleep).
  EXPECT_EQ(Log(), "");
  // Once the opener ends, it is collected: no child of ours is left.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (waitpid(-1, nullptr, WNOHANG) != -1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_EQ(Log(), std::string("1\nhttp://example.com/slow") + '\0');
}

}  // namespace
