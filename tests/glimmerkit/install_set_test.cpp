// install, list, info and uninstall of a saver whose package has a photo
// set: the set goes with the package as NAME.set, counts with it, and goes
// with it; a member that is no package, or a link, is refused or left out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "glimmerkit/installing_fixture.h"

namespace fs = std::filesystem;

namespace {

using glimmerkit_test::Installing;

class InstallingASet : public Installing {
 protected:
  // holiday.DAT (one picture) and holiday.set with members of 1 picture each.
  void MakeSet(int members) {
    Write(Path("holiday.DAT"), Package("Holiday", 30));
    fs::create_directory(Path("holiday.set"));
    for (int i = 0; i < members; ++i) {
      char member[16];
      snprintf(member, sizeof member, "%03d.DAT", i + 2);
      Write(Path("holiday.set/") + member, Package("Holiday", uint8_t(60 + i)));
    }
  }
};

// The last member of a packed set is filled up with the set's first photos;
// list and info count each photo once.
TEST_F(InstallingASet, PhotosFillingTheLastMemberCountOnce) {
  fs::create_directory(Path("photos"));
  for (int i = 0; i < 8; ++i) Picture("photos/" + std::to_string(i) + ".jpg", 8, 8, uint8_t(10 + 25 * i));
  ASSERT_EQ(Run("pack -o '" + Path("eight.DAT") + "' -n Eight '" + Path("photos") + "'"), 0) << err_;
  ASSERT_EQ(Install("'" + Path("eight.DAT") + "'"), 0) << err_;
  ASSERT_EQ(Run("list"), 0) << err_;
  EXPECT_NE(out_.find("\"Eight\", 8 pictures in 2 packages"), std::string::npos) << out_;
  ASSERT_EQ(Run("info '" + Path("eight.DAT") + "'"), 0) << err_;
  EXPECT_NE(out_.find("shown in turn after this one; 8 photos in all\n"), std::string::npos) << out_;
}

TEST_F(InstallingASet, TheSetGoesWithThePackageCountsAndGoesAgain) {
  MakeSet(3);
  Write(Path("holiday.set/notes.txt"), std::string("not a member"));
  ASSERT_EQ(Install("--name trip '" + Path("holiday.DAT") + "'"), 0) << err_;
  EXPECT_NE(out_.find("installed trip (\"Holiday\", 4 pictures in 4 packages, 0 songs)"), std::string::npos) << out_;
  // Renamed with the saver; only the members go.
  for (const char* member : {"002.DAT", "003.DAT", "004.DAT"})
    EXPECT_EQ(Read(Folder("trip") + "/trip.set/" + member), Read(Path("holiday.set/") + member)) << member;
  EXPECT_FALSE(fs::exists(Folder("trip") + "/trip.set/notes.txt"));
  std::vector<std::string> installed = Tree();

  // Again: nothing changes.
  ASSERT_EQ(Install("--name trip '" + Path("holiday.DAT") + "'"), 0) << err_;
  EXPECT_NE(out_.find("trip is installed already; nothing changed"), std::string::npos) << out_;
  EXPECT_EQ(Tree(), installed);

  ASSERT_EQ(Install("'" + Path("beach.DAT") + "'"), 0) << err_;
  ASSERT_EQ(Run("list"), 0) << err_;
  EXPECT_NE(out_.find("trip                 \"Holiday\", 4 pictures in 4 packages, 0 songs;"), std::string::npos)
      << out_;
  EXPECT_NE(out_.find("beach                \"Beach\", 1 picture, 0 songs;"), std::string::npos) << out_;

  ASSERT_EQ(Run("info '" + Folder("trip") + "/trip.DAT'"), 0) << err_;
  EXPECT_NE(out_.find("photo set: " + Folder("trip") + "/trip.set holds 3 more packages (002.DAT to 004.DAT), shown "
                      "in turn after this one; 4 photos in all"),
            std::string::npos)
      << out_;
  ASSERT_EQ(Run("info '" + Folder("beach") + "/beach.DAT'"), 0) << err_;
  EXPECT_EQ(out_.find("photo set"), std::string::npos) << out_;

  // A set packed again with fewer members replaces the installed one whole.
  fs::remove(Path("holiday.set/004.DAT"));
  ASSERT_EQ(Install("--force --name trip '" + Path("holiday.DAT") + "'"), 0) << err_;
  EXPECT_TRUE(fs::exists(Folder("trip") + "/trip.set/003.DAT"));
  EXPECT_FALSE(fs::exists(Folder("trip") + "/trip.set/004.DAT"));

  ASSERT_EQ(Uninstall("trip"), 0) << err_;
  EXPECT_FALSE(fs::exists(Folder("trip")));
  EXPECT_TRUE(fs::exists(Path("holiday.set/002.DAT")));  // the source is the user's
}

// A set installed again with one member changed: the members that are the
// same are kept, not copied again (the same files), and only the changed
// one is new.
TEST_F(InstallingASet, AChangedSetKeepsTheMembersThatAreTheSame) {
  MakeSet(3);
  ASSERT_EQ(Install("--name trip '" + Path("holiday.DAT") + "'"), 0) << err_;
  auto inode = [&](const std::string& file) {
    struct stat info {};
    EXPECT_EQ(stat((Folder("trip") + "/" + file).c_str(), &info), 0) << file;
    return info.st_ino;
  };
  const char* const files[] = {"trip.DAT", "trip.set/002.DAT", "trip.set/003.DAT", "trip.set/004.DAT"};
  std::vector<ino_t> before;
  for (const char* file : files) before.push_back(inode(file));
  Write(Path("holiday.set/003.DAT"), Package("Holiday", 200));
  ASSERT_EQ(Install("--force --name trip '" + Path("holiday.DAT") + "'"), 0) << err_;
  for (size_t i = 0; i < before.size(); ++i) {
    bool changed = std::string(files[i]) == "trip.set/003.DAT";
    EXPECT_EQ(inode(files[i]) == before[i], !changed) << files[i];
  }
  EXPECT_EQ(Read(Folder("trip") + "/trip.set/003.DAT"), Read(Path("holiday.set/003.DAT")));
}

struct BadMember {
  const char* name;
  const char* file;  // in holiday.set
  std::string bytes;
  const char* message;
};

TEST_F(InstallingASet, AMemberThatIsNoPackageRefusesTheInstall) {
  MakeSet(1);
  std::vector<uint8_t> package = Package("Holiday", 90);
  std::string cut(package.begin(), package.begin() + 6000);
  const BadMember cases[] = {
      {"not a package", "003.DAT", "hello", "003.DAT is not a package"},
      {"cut short", "003.DAT", cut, "003.DAT is not a package: none of the pictures it names can be shown"},
  };
  for (const BadMember& c : cases) {
    SCOPED_TRACE(c.name);
    Write(Path("holiday.set/") + c.file, c.bytes);
    EXPECT_EQ(Install("'" + Path("holiday.DAT") + "'"), 1);
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(Folder("holiday")));
    fs::remove(Path("holiday.set/") + c.file);
  }
  // A link in the set, even to a good package, is no member: never followed.
  fs::create_symlink(Path("beach.DAT"), Path("holiday.set/003.DAT"));
  ASSERT_EQ(Install("'" + Path("holiday.DAT") + "'"), 0) << err_;
  EXPECT_TRUE(fs::exists(Folder("holiday") + "/holiday.set/002.DAT"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(Folder("holiday") + "/holiday.set/003.DAT")));
}

}  // namespace
