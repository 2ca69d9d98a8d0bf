// Every glimmerkit command speaks one way: errors as "glimmerkit CMD: ..."
// on standard error, results as "glimmerkit CMD: ..." on standard output,
// exit 2 for wrong usage and 1 for a failure, and --version and --help
// answered on standard output with 0.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "glimmerkit/installing_fixture.h"

namespace {

namespace fs = std::filesystem;
using glimmerkit_test::Installing;

struct CommandCase {
  const char* command;
  const char* failing;    // arguments that fail (exit 1)
  const char* failure;    // what that error says
  const char* resulting;  // arguments that succeed with a one-line result; null: none
  const char* result;     // what that result says
};

// True when every line of `text` (at least one) starts with `prefix`.
bool EveryLineStartsWith(const std::string& text, const std::string& prefix) {
  std::istringstream lines(text);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    if (line.rfind(prefix, 0) != 0) return false;
    ++count;
  }
  return count > 0;
}

TEST_F(Installing, EveryCommandReportsInOneStyle) {
  Write(Path("not-a-package.DAT"), std::string("hello"));
  const CommandCase cases[] = {
      {"pack", "-o out.DAT -n Name missing.jpg", "missing.jpg", "-o packed.DAT -n Packed picture.jpg",
       "wrote packed.DAT"},
      {"info", "not-a-package.DAT", "not a package", nullptr, nullptr},
      {"extract", "missing.DAT", "missing.DAT", "-C pictures beach.DAT", "wrote 1 picture to pictures"},
      {"snapshot", "beach.DAT -o no-folder/shot.png", "cannot write no-folder/shot.png: ", "beach.DAT -o shot.png",
       "wrote shot.png (1024x768, "},
      {"show", "missing.DAT", "", nullptr, nullptr},
      {"install", "missing.DAT", "missing.DAT", nullptr, nullptr},
      {"uninstall", "nothing-here", "no saver named nothing-here is installed", nullptr, nullptr},
      {"list", nullptr, nullptr, "", "no savers installed in "},
  };
  Picture("picture.jpg", 16, 16, 90);
  const std::string run = "cd '" + folder_ + "' && " + environment_ + "exec '" + GLIMMERKIT_PROGRAM + "' ";
  auto inFolder = [&](const std::string& arguments) {
    test_support::ChildRun child = test_support::RunShell(run + arguments);
    out_ = child.output;
    err_ = child.errors;
    return child.timedOut ? -1 : child.exitStatus;
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string command = c.command, prefix = "glimmerkit " + command + ": ";

    EXPECT_EQ(inFolder(command + " --no-such-option"), 2);
    EXPECT_TRUE(EveryLineStartsWith(err_, prefix)) << err_;
    EXPECT_NE(err_.find("--no-such-option"), std::string::npos) << err_;
    EXPECT_EQ(out_, "");

    EXPECT_EQ(inFolder(command + " --version"), 0) << err_;
    EXPECT_EQ(out_, std::string("glimmerkit ") + GLIMMERKIT_VERSION + "\n");
    EXPECT_EQ(err_, "");

    EXPECT_EQ(inFolder(command + " --help"), 0) << err_;
    EXPECT_EQ(out_.rfind("usage: glimmerkit " + command, 0), 0u) << out_;
    EXPECT_NE(out_.find("--version"), std::string::npos) << out_;
    EXPECT_EQ(err_, "");

    if (c.failing != nullptr) {
      EXPECT_EQ(inFolder(command + " " + c.failing), 1) << out_;
      EXPECT_TRUE(EveryLineStartsWith(err_, prefix)) << err_;
      EXPECT_NE(err_.find(c.failure), std::string::npos) << err_;
    }
    if (c.resulting != nullptr) {
      EXPECT_EQ(inFolder(command + " " + c.resulting), 0) << err_;
      EXPECT_EQ(out_.rfind(prefix + c.result, 0), 0u) << out_;
      EXPECT_EQ(out_.find('\n'), out_.size() - 1) << "one line: " << out_;
    }
  }
}

// A failure says why, in the words of whoever found it: the system's
// reason for a write that failed (here a full disk), the image library's
// for a damaged photo.
TEST_F(Installing, FailuresSayWhy) {
  Picture("picture.jpg", 16, 16, 90);
  ASSERT_EQ(Run("pack -o '" + Path("one.DAT") + "' -n One '" + Path("picture.jpg") + "'"), 0) << err_;
  fs::create_directory(Path("full"));
  fs::create_symlink("/dev/full", Path("full/picture1.jpg"));
  // A PNG whose first data chunk has a damaged name, so its checksum fails.
  std::vector<uint8_t> rgb(8 * 8 * 3, 77);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = png.height = 8;
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  ASSERT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), 0, nullptr));
  std::string bytes(size, '\0');
  ASSERT_TRUE(png_image_write_to_memory(&png, bytes.data(), &size, 0, rgb.data(), 0, nullptr));
  size_t data = bytes.find("IDAT");
  ASSERT_NE(data, std::string::npos);
  bytes[data + 3] = 'U';
  Write(Path("damaged.png"), bytes);

  struct Failure {
    const char* name;
    std::string arguments;
    std::string says;
  } const cases[] = {
      {"a write to a full disk", "extract -C '" + Path("full") + "' '" + Path("one.DAT") + "'",
       "cannot write " + Path("full/picture1.jpg") + ": No space left on device"},
      {"a damaged PNG", "pack -o '" + Path("two.DAT") + "' -n Two '" + Path("damaged.png") + "'",
       "damaged PNG data: IDAU: CRC error"},
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.arguments), 1);
    EXPECT_NE(err_.find(c.says), std::string::npos) << err_;
  }
}

// The manual page names every option each command's --help names.
TEST_F(Installing, TheManualPageListsEveryOption) {
  const std::string page = Read(GLIMMERKIT_MAN_PAGE);
  ASSERT_FALSE(page.empty());
  const std::regex option("--[a-z][a-z-]*");
  for (const char* command : {"pack", "info", "extract", "snapshot", "show", "install", "uninstall", "list", "set", "update",
                              "watch"}) {
    SCOPED_TRACE(command);
    ASSERT_EQ(Run(std::string(command) + " --help"), 0) << err_;
    std::set<std::string> options;
    for (std::sregex_iterator it(out_.begin(), out_.end(), option), end; it != end; ++it) options.insert(it->str());
    EXPECT_TRUE(options.count("--help")) << out_;
    for (const std::string& name : options) {
      // roff writes each hyphen as "\-".
      std::string written = std::regex_replace(name, std::regex("-"), "\\-");
      EXPECT_NE(page.find(written), std::string::npos) << name << " is missing from the manual page";
    }
  }
}

}  // namespace
