// The progress line of glimmerkit pack: what it shows and how often, on a
// clock the test moves; and that a real terminal gets it while a pipe does
// not, unless asked.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "glimmerkit/glimmerkit_fixture.h"
#include "tools/glimmerkit/progress_bar.h"

namespace {

using glimmerkit_test::Glimmerkit;

struct Step {
  double at;          // seconds on the test's clock
  int index;          // the item begun
  const char* drawn;  // the line drawn then; nullptr: none, too soon after the last
};

TEST(ProgressBarLine, DrawsAtMostTenTimesASecondWithTheTimeLeft) {
  const Step steps[] = {
      {0.0, 0, "[....................] 1/10  a.jpg"},
      {0.05, 1, nullptr},
      {20.0, 2, "[####................] 3/10  c.jpg  about 1 min 20 s left"},
      {20.09, 3, nullptr},
      {20.1, 3, "[######..............] 4/10  d.jpg  about 47 s left"},
      {20.15, 4, nullptr},
      {30.0, 9, "[##################..] 10/10  j.jpg  about 3 s left"},
  };
  double now = 0;
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  ASSERT_NE(out, nullptr);
  {
    ProgressBar bar(out, true, 10, 80, [&] { return now; });
    size_t seen = 0;
    for (const Step& step : steps) {
      SCOPED_TRACE(step.at);
      now = step.at;
      bar.Show(step.index, std::string(1, char('a' + step.index)) + ".jpg");
      fflush(out);
      std::string added(text + seen, size - seen);
      seen = size;
      EXPECT_EQ(added, step.drawn == nullptr ? "" : "\r" + std::string(step.drawn) + "\033[K");
    }
  }
  // Gone when the work ends.
  fclose(out);
  std::string all(text, size);
  free(text);
  EXPECT_EQ(all.substr(all.size() - 4), "\r\033[K");
}

TEST(ProgressBarLine, FitsTheTerminalAndSaysLongEstimatesInMinutesAndHours) {
  struct Case {
    int index;
    double elapsed;
    int columns;
    std::string name;
    const char* line;
  };
  const Case cases[] = {
      {1, 10, 80, "x.jpg", "[##..................] 2/10  x.jpg  about 2 min left"},
      {1, 8, 80, "x.jpg", "[##..................] 2/10  x.jpg  about 1 min 12 s left"},
      {1, 30, 80, "x.jpg", "[##..................] 2/10  x.jpg  about 5 min left"},
      {1, 3600, 80, "x.jpg", "[##..................] 2/10  x.jpg  about 9 h 0 min left"},
      // A long name is cut to what the line leaves, never the count.
      {1, 10, 56, std::string(60, 'n'), "[##..................] 2/10  nnnnn...  about 2 min left"},
      // Too narrow for the estimate: the name has the room.
      {1, 10, 40, std::string(60, 'n'), "[##..................] 2/10  nnnnnnn..."},
      // Cut at a character's start: each "é" is two bytes.
      {0, 0, 36, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "[....................] 1/10  \xC3\xA9..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ProgressBar bar(stderr, false, 10, c.columns, [] { return 0.0; });
    std::string line = bar.Line(c.index, c.name, c.elapsed);
    EXPECT_EQ(line, c.line);
    EXPECT_LT(int(line.size()), c.columns);
  }
}

class PackProgress : public Glimmerkit {
 protected:
  // Runs glimmerkit on a new pseudo-terminal, as a person at a terminal
  // does; what it wrote there, standard output and error together.
  std::string RunOnTerminal(const std::string& arguments, int* status) {
    int terminal = -1;
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 24;
    pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child == 0) {
      std::string command = Command(arguments);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    EXPECT_GT(child, 0);
    std::string shown;
    char buffer[4096];
    // Until the program is gone (the terminal then reads as ended); never
    // more than a megabyte.
    while (shown.size() < (1u << 20)) {
      pollfd wait{terminal, POLLIN, 0};
      if (poll(&wait, 1, 120 * 1000) <= 0) break;
      ssize_t got = read(terminal, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      shown.append(buffer, size_t(got));
    }
    close(terminal);
    waitpid(child, status, 0);
    return shown;
  }
};

TEST_F(PackProgress, ATerminalGetsTheLineAndAPipeDoesNotUnlessAsked) {
  std::filesystem::create_directory(Path("photos"));
  for (int i = 0; i < 8; ++i) Picture("photos/p" + std::to_string(i) + ".jpg", 8, 8, uint8_t(10 + 30 * i));
  std::string pack = "pack -o '" + Path("s.DAT") + "' -n P '" + Path("photos") + "' ";
  struct Case {
    const char* options;
    bool terminal;
    bool line;
  };
  const Case cases[] = {
      {"", true, true},
      {"--quiet", true, false},
      {"", false, false},
      {"--progress", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options) + (c.terminal ? " on a terminal" : " to a pipe"));
    std::string shown;
    if (c.terminal) {
      int status = -1;
      shown = RunOnTerminal(pack + c.options, &status);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;
    } else {
      ASSERT_EQ(Run(pack + c.options), 0) << err_;
      shown = err_ + out_;
    }
    EXPECT_NE(shown.find("wrote "), std::string::npos) << shown;
    if (!c.line) {
      EXPECT_EQ(shown.find("\033"), std::string::npos) << shown;
      EXPECT_EQ(shown.find("1/8"), std::string::npos) << shown;
      continue;
    }
    // The first photo is always drawn: the bar, the count and its name.
    EXPECT_NE(shown.find("\r[....................] 1/8  p0.jpg\033[K"), std::string::npos) << shown;
    // The line is cleared before the summary.
    size_t cleared = shown.rfind("\r\033[K"), summary = shown.find("glimmerkit pack: wrote");
    EXPECT_NE(cleared, std::string::npos) << shown;
    EXPECT_LT(cleared, summary) << shown;
  }
}

}  // namespace
