// glimmerkit as a person runs it: the built program, its exit codes, what it
// prints and the files it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "glimmerkit/glimmerkit_fixture.h"
#include "package/package_layout.h"
#include "tools/glimmerkit/jpeg_encoder.h"
#include "tools/glimmerkit/package_text.h"
#include "tools/glimmerkit/package_writer.h"

namespace {

using glimmerkit_test::Glimmerkit;

// Packs six pictures with every setting given a non-default value, then checks that info reports
// each setting back and that extract returns each picture byte for byte.
TEST_F(Glimmerkit, PackInfoExtractRoundTrip) {
  std::vector<std::string> pictures;
  std::string list;
  for (int i = 0; i < 6; ++i) {
    // Picture i is (16 + i) x (8 + i) with shade 40 * i, so the first is 16 x 8 and the last, i =
    // 5, is 21 x 13 with shade 200; these two sizes are what info is later checked for.
    pictures.push_back(Picture("in" + std::to_string(i) + ".jpg", 16 + i, 8 + i, static_cast<uint8_t>(40 * i)));
    // Each path is single-quoted and led by a space, so the list can be appended straight onto the
    // shell command.
    list += " '" + Path("in" + std::to_string(i) + ".jpg") + "'";
  }
  ASSERT_EQ(Run("pack --output '" + Path("s.DAT") + "' --name 'Round Trip' --description 'Six shades' " +
                "--banner 'Hello there' --fit stretch --satellites 2 --distance 3 --orbit --orbit-step -3 --spin-x 4 " +
                "--spin-y -5 --spin-z 6 --slow-timer" + list),
            0)
      << err_;

  ASSERT_EQ(Run("info '" + Path("s.DAT") + "'"), 0) << err_;
  for (const char* line : {"banner: \"Hello there\"", "imageCount      6", "satelliteCount  2", "distanceIndex   3",
                           "orbitEnabled    1", "orbitStep       -3", "spinStepX       4", "spinStepY       -5",
                           "spinStepZ       6", "slowTimer       1", "name: \"Round Trip\"",
                           "description: \"Six shades\"", "16 x 8", "21 x 13"})
    EXPECT_NE(out_.find(line), std::string::npos) << line << "\n" << out_;
  // The first picture sits right behind the directory: 5645 + 10 + 10 + 8 + 48.
  EXPECT_NE(out_.find("1  offset 5721  size " + std::to_string(pictures[0].size()) + " bytes"), std::string::npos)
      << out_;

  std::filesystem::create_directory(Path("out"));
  ASSERT_EQ(Run("extract --output-dir '" + Path("out") + "' '" + Path("s.DAT") + "'"), 0) << err_;
  // Extract names its files picture1.jpg onward, in slot order, so picture i + 1 must equal the
  // bytes Picture returned for in<i>.jpg.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Read(Path("out/picture" + std::to_string(i + 1) + ".jpg")), pictures[i]) << i;
}

// Two pictures with an image count of 3 leave the third directory entry empty; the test then
// checks the package byte by byte against the fixed layout.
TEST_F(Glimmerkit, EmptySlotsAndTheLayoutOnDisk) {
  std::string picture = Picture("a.jpg", 8, 8, 200);
  // Trailing bytes behind the end-of-image marker are not packed.
  Write(Path("b.jpg"), picture + "trailing junk");
  ASSERT_EQ(Run("pack -o '" + Path("s.DAT") + "' -n N -d DD -b B --image-count 3 '" + Path("a.jpg") + "' '" +
                Path("b.jpg") + "'"),
            0)
      << err_;
  std::string bytes = Read(Path("s.DAT"));
  // 1 and 2 are the lengths of the name "N" and the description "DD", 8 is the gap, and 24 is
  // three 8-byte entries. Only the two pictures' own bytes follow, so the junk after b.jpg's end
  // marker must not be counted.
  ASSERT_EQ(bytes.size(), 5645u + 1 + 2 + 8 + 24 + 2 * picture.size());
  EXPECT_EQ(bytes.substr(0, kBannerOffset), std::string(kBannerOffset, '\0'));
  EXPECT_EQ(bytes.substr(kBannerOffset, 2), std::string("B\0", 2));
  // The first settings byte holds the image count.
  EXPECT_EQ(bytes[kSettingsOffset], 3);
  // Each text is a 16-bit little-endian length followed by its bytes: 1 then "N", 2 then "DD", and
  // then a zero byte.
  EXPECT_EQ(bytes.substr(kNameLengthOffset, 8), std::string("\x01\x00N\x02\x00" "DD\x00", 8));
  // The gap and the second half of each entry are zero; the third entry is empty.
  std::string directory = bytes.substr(5648, 8 + 24);
  EXPECT_EQ(directory.substr(0, 8), std::string(8, '\0'));
  EXPECT_EQ(directory.substr(12, 4), std::string(4, '\0'));
  EXPECT_EQ(directory.substr(24, 8), std::string(8, '\0'));
  // 5680 = 5648 + 8 + 24: the pictures follow the directory directly, in order.
  EXPECT_EQ(bytes.substr(5680), picture + picture);

  ASSERT_EQ(Run("info '" + Path("s.DAT") + "'"), 0) << err_;
  EXPECT_NE(out_.find("3  empty"), std::string::npos) << out_;
}

// What pack stores for the text it is given in UTF-8.
TEST(PackageText, Windows1252WhereEveryCharacterFitsElseUtf8) {
  // The cases show the rule. If every character has a Windows-1252 byte, the text is stored as
  // those single bytes. Otherwise it stays UTF-8 as given, even when only one character does not
  // fit. Bytes that are no UTF-8 pass through unchanged.
  const struct {
    const char* name;
    std::string given, stored;
  } cases[] = {
      {"empty", "", ""},
      {"ASCII", "Beach 2026", "Beach 2026"},
      {"French", "\xC3\x89t\xC3\xA9 \xC3\xA0 la mer", "\xC9t\xE9 \xE0 la mer"},
      {"1252's own 0x80-0x9F", "\xE2\x82\xAC \xE2\x80\x9Cok\xE2\x80\x9D \xC5\x93", "\x80 \x93ok\x94 \x9C"},
      {"Russian", "\xD0\x9F\xD1\x80\xD0\xB8", "\xD0\x9F\xD1\x80\xD0\xB8"},
      {"Japanese", "\xE5\xA4\x8F\xE3\x81\xAE\xE6\xB5\xB7", "\xE5\xA4\x8F\xE3\x81\xAE\xE6\xB5\xB7"},
      {"French and one Russian letter", "\xC3\xA9\xD0\x9F", "\xC3\xA9\xD0\x9F"},
      // In 1252 "Ã©" is C3 A9, which would read back as UTF-8 "é".
      {"1252 that reads as UTF-8", "\xC3\x83\xC2\xA9", "\xC3\x83\xC2\xA9"},
      {"a C1 control that 1252 uses for a letter", "\xC2\x9B", "\xC2\x9B"},
      {"a C1 control that 1252 leaves unassigned", "\xC2\x81", "\x81"},
      {"bytes that are no UTF-8 stay", "\xC9t\xE9", "\xC9t\xE9"},
  };
  // PackageTextBytes is called directly here; no program is run.
  for (const auto& c : cases) EXPECT_EQ(PackageTextBytes(c.given), c.stored) << c.name;
}

// The texts as stored on disk, and as info prints them back.
TEST_F(Glimmerkit, PackedTextReadsBackAsGiven) {
  std::string picture = Picture("a.jpg", 8, 8, 100);
  const struct {
    const char* name;
    std::string given, stored;
  } cases[] = {
      {"French", "\xC3\x89t\xC3\xA9 2026", "\xC9t\xE9 2026"},
      {"Russian", "\xD0\x9C\xD0\xBE\xD1\x80\xD0\xB5", "\xD0\x9C\xD0\xBE\xD1\x80\xD0\xB5"},
      {"Japanese", "\xE5\xA4\x8F\xE3\x81\xAE\xE6\xB5\xB7", "\xE5\xA4\x8F\xE3\x81\xAE\xE6\xB5\xB7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One text goes into the name, the description and the banner at once. None of the given texts
    // holds a single quote, so the shell quoting holds.
    ASSERT_EQ(Run("pack -o '" + Path("t.DAT") + "' -n '" + c.given + "' -d '" + c.given + "' -b '" + c.given + "' '" +
                  Path("a.jpg") + "'"),
              0)
        << err_;
    std::string bytes = Read(Path("t.DAT"));
    // The banner is stored as its bytes followed by a NUL.
    EXPECT_EQ(bytes.substr(kBannerOffset, c.stored.size() + 1), c.stored + '\0');
    size_t length = c.stored.size();  // 16 bits, then the bytes
    // The length goes low byte first, so the 8-byte Russian name gets "\x08\x00" in front.
    std::string name = std::string(1, char(length & 0xFF)) + char(length >> 8) + c.stored;
    EXPECT_EQ(bytes.substr(kNameLengthOffset, name.size()), name);
    ASSERT_EQ(Run("info '" + Path("t.DAT") + "'"), 0) << err_;
    // Info must turn the stored bytes back into the UTF-8 that was given, including the
    // single-byte Windows-1252 form.
    for (const char* field : {"banner", "name", "description"})
      EXPECT_NE(out_.find(std::string(field) + ": \"" + c.given + "\""), std::string::npos) << out_;
  }
}

struct Refusal {
  const char* name;
  std::string arguments;  // behind "pack --output X"; P stands for a good picture
  // In these cases, 2 marks options that are bad or do not fit together, and 1 marks texts that
  // are too long or pictures that are unusable.
  int code;
  const char* message;
};

TEST_F(Glimmerkit, PackRefusesWhatWouldMakeABrokenPackage) {
  Picture("p.jpg", 8, 8, 100);
  std::string p = " '" + Path("p.jpg") + "'";
  Write(Path("text.jpg"), std::string("not a picture at all"));
  std::string jpeg = Read(Path("p.jpg"));
  // Dropping the last two bytes removes the JPEG end-of-image marker.
  Write(Path("cut.jpg"), jpeg.substr(0, jpeg.size() - 2));
  // 70000 bytes is more than a 16-bit length can hold.
  Write(Path("long.txt"), std::string(70000, 'd'));
  // Seven pictures cannot fit, whatever the image count says.
  const Refusal cases[] = {
      {"image count below a package's pictures", "--name N --image-count 5" + p + p + p + p + p + p + p, 2,
       "leaves out"},
      {"name too long", "--name " + std::string(kSaverNameMaxLength + 1, 'n') + p, 1, "at most 217"},
      {"banner too long", "--name N --banner " + std::string(kBannerMaxLength + 1, 'b') + p, 1, "at most 2047"},
      {"description too long", "--name N --description-file '" + Path("long.txt") + "'" + p, 1, "at most 65535"},
      {"not a JPEG", "--name N '" + Path("text.jpg") + "'", 1, "not a picture the saver can show"},
      {"JPEG without its end", "--name N '" + Path("cut.jpg") + "'", 1, "no end-of-image marker"},
      {"missing picture", "--name N '" + Path("none.jpg") + "'", 1, "cannot open"},
      {"distance beyond the table", "--name N --distance 4" + p, 2, "--distance must be"},
      {"three satellites", "--name N --satellites 3" + p, 2, "--satellites must be"},
      {"spin beyond a byte", "--name N --spin-x 200" + p, 2, "--spin-x must be"},
      {"spin not a number", "--name N --spin-y fast" + p, 2, "--spin-y must be"},
      {"image count below the pictures", "--name N --image-count 1" + p + p, 2, "leaves out"},
      {"image count 7", "--name N --image-count 7" + p, 2, "--image-count must be"},
      {"no name", std::string() + p, 2, "--name"},
      {"an empty name", "--name ''" + p, 2, "the name is empty"},
      {"a blank name", "--name ' \t '" + p, 2, "the name is blank"},
      {"unknown option", "--name N --sparkle" + p, 2, "unknown option"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run("pack --output '" + Path("s.DAT") + "' " + c.arguments), c.code);
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    // A refused pack must leave nothing behind, neither the package nor a .set file beside it.
    EXPECT_FALSE(std::filesystem::exists(Path("s.DAT")));
    EXPECT_FALSE(std::filesystem::exists(Path("s.set")));
  }
  // Without --output it is a usage error, and the message names the missing option.
  EXPECT_EQ(Run("pack --name N" + p), 2);
  EXPECT_NE(err_.find("--output"), std::string::npos) << err_;
}

// A damaged package for info to read, and a piece of the message it must print on standard error.
struct Damage {
  const char* name;
  std::vector<uint8_t> package;
  const char* message;
};

TEST_F(Glimmerkit, InfoNamesTheDamage) {
  JpegPicture small;
  small.width = small.height = 8;
  small.samples.assign(8 * 8 * 3, 77);
  std::vector<uint8_t> jpeg = EncodeJpeg(small);
  PackageContents good;
  good.name = "Damaged";
  good.description = "Broken on purpose";
  // The first settings byte is the image count; it matches the two pictures.
  good.settings[0] = 2;
  good.pictures = {jpeg, jpeg};
  std::vector<uint8_t> whole = WritePackage(good);
  // The offset where the first picture starts, just past the directory.
  uint32_t area = PictureAreaOffset(good);
  auto cut = [&](size_t size) { return std::vector<uint8_t>(whole.begin(), whole.begin() + size); };

  PackageContents nine = good;
  nine.settings[0] = 9;
  PackageContents notJpeg = good;
  notJpeg.pictures[1] = std::vector<uint8_t>(64, 0x20);
  std::vector<uint8_t> beyond = whole;
  // area - 16 - 8 steps back over two 8-byte entries and the 8-byte gap to the description's end.
  // Byte 3 of entry 1 is the top byte of its little-endian offset, and setting it to 1 adds 2^24.
  beyond[DirectoryEntryOffset(area - 16 - 8, 1) + 3] = 0x01;  // entry 2 points 16 MB further
  const Damage cases[] = {
      {"cut inside the settings", cut(kSettingsOffset + 4), "inside the settings"},
      {"cut inside the name", cut(kNameLengthOffset + 5), "inside the name"},
      {"cut inside the description", cut(kNameLengthOffset + 2 + 7 + 2 + 3), "inside the description"},
      {"cut inside the directory", cut(area - 6), "inside the picture directory"},
      {"cut inside the second picture", cut(area + 2 * jpeg.size() - 10), "picture 2: the picture has no end-of-image"},
      {"nine pictures declared", WritePackage(nine), "imageCount is 9"},
      {"picture that is no JPEG", WritePackage(notJpeg), "picture 2: not a picture the saver can show"},
      {"offset beyond the end", beyond, "picture 2: offset"},
  };
  for (const Damage& c : cases) {
    SCOPED_TRACE(c.name);
    Write(Path("bad.DAT"), c.package);
    // Every damaged case must make info exit with 1.
    EXPECT_EQ(Run("info '" + Path("bad.DAT") + "'"), 1);
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
  }

  // Legal oddities are notes, not damage.
  PackageContents odd = good;
  // A banner that fills its whole field has no room left for a NUL. A 300-byte name is over the
  // 217 used, yet both still exit with 0.
  odd.banner = std::string(kBannerSize, 'b');
  odd.name = std::string(300, 'n');
  Write(Path("odd.DAT"), WritePackage(odd));
  EXPECT_EQ(Run("info '" + Path("odd.DAT") + "'"), 0) << err_;
  EXPECT_NE(out_.find("no terminating NUL"), std::string::npos) << out_;
  EXPECT_NE(out_.find("uses the first 217"), std::string::npos) << out_;
}

TEST_F(Glimmerkit, ExtractMakesItsFolderAndSaysOnce) {
  Picture("a.jpg", 8, 8, 10);
  Picture("b.jpg", 8, 8, 90);
  ASSERT_EQ(Run("pack -o '" + Path("s.DAT") + "' -n N '" + Path("a.jpg") + "' '" + Path("b.jpg") + "'"), 0) << err_;
  // Pack prints exactly one summary line, with the picture count and the size in KB.
  EXPECT_EQ(out_, "glimmerkit pack: wrote " + Path("s.DAT") + ": 2 pictures, 7 KB\n");
  // -C names a folder that does not exist yet, two levels deep, and extract makes it.
  ASSERT_EQ(Run("extract -C '" + Path("new/deeper") + "' '" + Path("s.DAT") + "'"), 0) << err_;
  EXPECT_EQ(out_, "glimmerkit extract: wrote 2 pictures to " + Path("new/deeper") + "\n");
  EXPECT_EQ(Read(Path("new/deeper/picture2.jpg")), Read(Path("b.jpg")));
  // A folder that cannot be made: one error, whatever the package holds.
  Write(Path("file"), std::string("x"));
  // A folder under a regular file cannot be made. The whole of standard error must be one line
  // ending in the system's message.
  EXPECT_EQ(Run("extract -C '" + Path("file/out") + "' '" + Path("s.DAT") + "'"), 1);
  EXPECT_EQ(err_, "glimmerkit extract: cannot make " + Path("file/out") + ": Not a directory\n");
  // When the path is the file itself, the message names that path.
  EXPECT_EQ(Run("extract -C '" + Path("file") + "' '" + Path("s.DAT") + "'"), 1);
  EXPECT_NE(err_.find("cannot make " + Path("file")), std::string::npos) << err_;
}

TEST_F(Glimmerkit, UsageFollowsTheConventions) {
  // Help goes to standard output with status 0, and each command's own help prints nothing on
  // standard error.
  EXPECT_EQ(Run("--help"), 0);
  EXPECT_NE(out_.find("pack"), std::string::npos);
  EXPECT_NE(out_.find("extract"), std::string::npos);
  for (const char* command : {"pack", "info", "extract", "install", "uninstall", "list"}) {
    EXPECT_EQ(Run(std::string(command) + " --help"), 0) << command;
    EXPECT_NE(out_.find("usage: glimmerkit"), std::string::npos) << command;
    EXPECT_TRUE(err_.empty()) << command;
  }
  EXPECT_EQ(Run("--version"), 0);
  // GLIMMERKIT_VERSION is joined to the literals around it, so it must be a string literal.
  EXPECT_EQ(out_, "glimmerkit " GLIMMERKIT_VERSION "\n");
  // No command, an unknown command, or info without a package is a usage error (2). A package that
  // cannot be opened is 1.
  EXPECT_EQ(Run(""), 2);
  EXPECT_NE(err_.find("usage"), std::string::npos);
  EXPECT_EQ(Run("sparkle"), 2);
  EXPECT_NE(err_.find("unknown command 'sparkle'"), std::string::npos);
  EXPECT_EQ(Run("info"), 2);
  EXPECT_EQ(Run("info '" + Path("missing.DAT") + "'"), 1);
  EXPECT_NE(err_.find("cannot open"), std::string::npos);
}

}  // namespace
