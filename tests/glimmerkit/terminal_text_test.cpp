// What glimmerkit prints never carries a control byte it was handed: a
// package's texts, a file's name and an argument reach the terminal escaped
// from every command, on standard output and standard error alike.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "glimmerkit/installing_fixture.h"
#include "tools/glimmerkit/package_writer.h"

namespace fs = std::filesystem;

namespace {

using glimmerkit_test::Installing;

// Retitles the terminal, rings, clears the screen, returns the carriage,
// and more C0, DEL and C1 (CSI and NEL, written in UTF-8, which the
// terminal reads them as) characters.
const std::string kHostile = "Evil\x1b]0;PWNED\x07\x1b[2J\r\x01\x7f\xc2\x9b" "31m\xc2\x85";
const char kHostileShown[] = "Evil\\x1B]0;PWNED\\x07\\x1B[2J\\x0D\\x01\\x7F\\x9B31m\\x85";

// The first raw control character in `text` (line breaks and tabs apart),
// a C1 one as a lone byte or in UTF-8, as "\xNN at N"; empty when there is
// none.
std::string RawControl(const std::string& text) {
  for (size_t at = 0; at < text.size(); ++at) {
    unsigned char byte = static_cast<unsigned char>(text[at]);
    if (byte == 0xC2 && at + 1 < text.size()) byte = static_cast<unsigned char>(text[++at]);  // U+0080-U+00BF
    else if (byte >= 0xC3) {  // another UTF-8 sequence: its continuation bytes are no controls
      while (at + 1 < text.size() && (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80) ++at;
      continue;
    }
    if ((byte < 0x20 && byte != '\n' && byte != '\t') || (byte >= 0x7F && byte < 0xA0)) {
      char said[48];
      snprintf(said, sizeof said, "\\x%02X at %zu", byte, at);
      return said;
    }
  }
  return "";
}

struct Printing {
  const char* name;
  std::string arguments;
  int code;
  std::string says;  // on standard output or standard error
};

TEST_F(Installing, NothingAPackageOrAFileNameHoldsReachesTheTerminalRaw) {
  PackageContents contents = Contents(kHostile, 90);
  contents.banner = contents.description = kHostile;
  Write(Path("evil.DAT"), WritePackage(contents));
  Write(Path(kHostile + ".DAT"), Read(Path("evil.DAT")));
  // A saver's folder and a picture whose names hold the same bytes.
  fs::create_directories(Folder(kHostile));
  Write(Folder(kHostile) + "/" + kHostile + ".DAT", Read(Path("evil.DAT")));
  fs::create_directory(Path("pictures"));
  Write(Path("pictures/" + kHostile + ".txt"), std::string("not a picture"));
  Picture("pictures/a.jpg", 8, 8, 30);

  const std::string engine = " --saver '" + Engine() + "' ";
  const Printing cases[] = {
      {"info", "info '" + Path("evil.DAT") + "'", 0, std::string("name: \"") + kHostileShown + "\""},
      {"install", "install" + engine + "'" + Path("evil.DAT") + "'", 0,
       std::string("installed evil (\"") + kHostileShown + "\""},
      {"install again", "install" + engine + "'" + Path("evil.DAT") + "'", 0, "installed already"},
      {"list", "list", 0, std::string("\"") + kHostileShown + "\", 1 picture"},
      {"install under the file's name", "install" + engine + "'" + Path(kHostile + ".DAT") + "'", 2,
       std::string("'") + kHostileShown + "' holds '\\x1B' ']' ';' '\\x07' '[' '\\x0D' '\\x01' '\\x7F' '\\x9B' '\\x85'; "},
      {"info of a missing file", "info '" + Path(kHostile) + "'", 1, std::string("cannot open")},
      {"uninstall", "uninstall" + engine + "evil", 0, "removed evil"},
      {"uninstall by a hostile name", "uninstall '" + kHostile + "'", 2, kHostileShown},
      {"pack skips a file", "pack -o '" + Path("p.DAT") + "' -n P '" + Path("pictures") + "'", 0,
       std::string("skipped ") + Path("pictures/") + kHostileShown + ".txt"},
      {"pack's result", "pack -o '" + Path(kHostile + "-p.DAT") + "' -n P '" + Path("pictures/a.jpg") + "'", 0,
       "wrote " + Path(std::string(kHostileShown) + "-p.DAT") + ": 1 picture"},
      {"an unknown command", "'" + kHostile + "'", 2, std::string("unknown command '") + kHostileShown + "'"},
  };
  for (const Printing& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.arguments), c.code) << err_;
    EXPECT_NE((out_ + err_).find(c.says), std::string::npos) << out_ << err_;
    EXPECT_EQ(RawControl(out_), "") << out_;
    EXPECT_EQ(RawControl(err_), "") << err_;
  }
}

}  // namespace
