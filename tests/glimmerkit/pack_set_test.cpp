// glimmerkit pack of whole photo folders: the folders below are searched in
// the byte order of the relative paths, hidden entries and links to folders
// left out, and more than six photos make a photo set (NAME.set/002.DAT...),
// which a later pack replaces whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "glimmerkit/glimmerkit_fixture.h"
#include "package/package_layout.h"
#include "tools/glimmerkit/package_inspector.h"

namespace {

namespace fs = std::filesystem;
using glimmerkit_test::Glimmerkit;

class PackSet : public Glimmerkit {
 protected:
  // A photo of its own shade at `name` below the scratch folder; its bytes
  // are what the package must hold for it.
  std::string Photo(const std::string& name) {
    fs::create_directories(fs::path(Path(name)).parent_path());
    return Picture(name, 8, 8, uint8_t(10 + 15 * shades_++));
  }

  // The pictures a package holds, slot by slot ("" for an empty slot), and
  // its image count.
  std::vector<std::string> Pictures(const std::string& path, int* imageCount = nullptr) {
    std::string bytes = Read(path);
    PackageReport report = InspectPackage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_TRUE(report.problems.empty()) << path;
    if (imageCount != nullptr) *imageCount = report.settings[kImageCountByte];
    std::vector<std::string> pictures;
    for (const PictureReport& picture : report.pictures)
      pictures.push_back(picture.offset == 0 ? "" : bytes.substr(picture.offset, picture.length));
    return pictures;
  }

  // The names in `folder`, hidden ones too.
  std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  int shades_ = 0;
};

TEST_F(PackSet, NestedFolderMakesAMainPackageAndASetInPathOrder) {
  // Written out of order; the byte order of the relative paths is the order
  // below ('-' is below '/', and capitals below small letters).
  const char* order[] = {"A.jpg", "a.jpg",   "b-x.jpg",  "b/c.jpg", "b/d/e.jpg", "b/d/f.png.jpg", "b/z.jpeg",
                         "c.JPG", "d/1.jpg", "d/10.jpg", "d/2.jpg", "e e/x.jpg", "zz/last.jpg",   "zz/more/y.jpg"};
  std::vector<std::string> written(14);
  for (int i : {5, 0, 13, 2, 7, 1, 9, 3, 12, 4, 10, 6, 8, 11}) written[i] = Photo(std::string("photos/") + order[i]);
  // Not pictures of the set: hidden files and folders, a link to a folder
  // (here one making a loop), a folder named like a picture.
  Photo("photos/.hidden.jpg");
  Photo("photos/.thumbs/t.jpg");
  Photo("elsewhere/outside.jpg");
  fs::create_directory_symlink(Path("photos"), Path("photos/b/loop"));
  fs::create_directory_symlink(Path("elsewhere"), Path("photos/linked"));
  fs::create_directories(Path("photos/folder.jpg"));
  // Nor what is no regular file: never opened, so nothing waits or runs on.
  ASSERT_EQ(mkfifo(Path("photos/b/fifo.jpg").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", Path("photos/zero.jpg"));
  fs::create_symlink(Path("photos/gone.jpg"), Path("photos/dangling.jpg"));
  fs::create_symlink(Path("photos/b/self.jpg"), Path("photos/b/self.jpg"));

  ASSERT_EQ(Run("pack -o '" + Path("s.DAT") + "' -n Nested --banner Hi '" + Path("photos") + "'"), 0) << err_;
  EXPECT_NE(out_.find("8 pictures in 2 packages"), std::string::npos) << out_;
  // Each entry passed over is named, with what it is.
  for (const char* passed : {"b/fifo.jpg: a FIFO", "zero.jpg: a link to a device", "dangling.jpg: a link to nothing",
                             "b/self.jpg: a link loop", "b/loop: a link to a folder, not followed",
                             "linked: a link to a folder, not followed"})
    EXPECT_NE(err_.find("skipped " + Path("photos/") + passed + "\n"), std::string::npos) << passed << "\n" << err_;
  int imageCount = 0;
  EXPECT_EQ(Pictures(Path("s.DAT"), &imageCount), std::vector<std::string>(written.begin(), written.begin() + 6));
  EXPECT_EQ(imageCount, 6);
  EXPECT_EQ(Names(Path("s.set")), (std::vector<std::string>{"002.DAT", "003.DAT"}));
  EXPECT_EQ(Pictures(Path("s.set/002.DAT")), std::vector<std::string>(written.begin() + 6, written.begin() + 12));
  // The last member is a full cube too: filled up from the start of the set.
  EXPECT_EQ(Pictures(Path("s.set/003.DAT"), &imageCount),
            (std::vector<std::string>{written[12], written[13], written[0], written[1], written[2], written[3]}));
  EXPECT_EQ(imageCount, 6);
  EXPECT_NE(out_.find("the last one filled up with the first 4"), std::string::npos) << out_;
  // Every member is an ordinary package with the main one's texts.
  ASSERT_EQ(Run("info '" + Path("s.set/003.DAT") + "'"), 0) << err_;
  EXPECT_NE(out_.find("name: \"Nested\""), std::string::npos) << out_;
  EXPECT_NE(out_.find("banner: \"Hi\""), std::string::npos) << out_;
  // Nothing of the staging is left beside it.
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"elsewhere", "photos", "s.DAT", "s.set"}));
}

TEST_F(PackSet, NoRecursiveTakesTheTopFolderOnly) {
  std::string top1 = Photo("photos/b.jpg"), top2 = Photo("photos/a.jpg");
  Photo("photos/inner/c.jpg");
  Photo("photos/.hidden.jpg");
  ASSERT_EQ(Run("pack -o '" + Path("s.DAT") + "' -n Flat --no-recursive '" + Path("photos") + "'"), 0) << err_;
  EXPECT_EQ(Pictures(Path("s.DAT")), (std::vector<std::string>{top2, top1}));
  EXPECT_FALSE(fs::exists(Path("s.set")));
  // A folder whose pictures are all below it holds none for a flat look.
  fs::create_directories(Path("outer/inner"));
  Photo("outer/inner/d.jpg");
  EXPECT_EQ(Run("pack -o '" + Path("t.DAT") + "' -n Flat --no-recursive '" + Path("outer") + "'"), 1);
  EXPECT_NE(err_.find("no pictures given"), std::string::npos) << err_;
  EXPECT_FALSE(fs::exists(Path("t.DAT")));
}

TEST_F(PackSet, RepackReplacesTheOldSetWhole) {
  std::vector<std::string> photos;
  for (int i = 0; i < 14; ++i) photos.push_back(Photo("photos/" + std::to_string(10 + i) + ".jpg"));
  std::string out = Path("s.DAT");
  ASSERT_EQ(Run("pack -o '" + out + "' -n S '" + Path("photos") + "'"), 0) << err_;
  ASSERT_EQ(Names(Path("s.set")), (std::vector<std::string>{"002.DAT", "003.DAT"}));

  // Eight photos: one member, the old 003.DAT gone with the old set.
  for (int i = 8; i < 14; ++i) fs::remove(Path("photos/" + std::to_string(10 + i) + ".jpg"));
  ASSERT_EQ(Run("pack -o '" + out + "' -n S '" + Path("photos") + "'"), 0) << err_;
  EXPECT_EQ(Names(Path("s.set")), (std::vector<std::string>{"002.DAT"}));
  EXPECT_EQ(Pictures(Path("s.set/002.DAT")),
            (std::vector<std::string>{photos[6], photos[7], photos[0], photos[1], photos[2], photos[3]}));

  // A pack that fails leaves the set as it was.
  Write(Path("photos/19.jpg"), std::string("not a picture"));
  EXPECT_EQ(Run("pack -o '" + out + "' -n S '" + Path("photos") + "'"), 1);
  EXPECT_EQ(Names(Path("s.set")), (std::vector<std::string>{"002.DAT"}));
  fs::remove(Path("photos/19.jpg"));

  // Six or fewer: no set at all.
  fs::remove(Path("photos/16.jpg"));
  fs::remove(Path("photos/17.jpg"));
  ASSERT_EQ(Run("pack -o '" + out + "' -n S '" + Path("photos") + "'"), 0) << err_;
  EXPECT_FALSE(fs::exists(fs::symlink_status(Path("s.set"))));
  EXPECT_EQ(Pictures(out).size(), 6u);
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"photos", "s.DAT"}));
}

// Damaged photos among good ones: one run names every one with its reason;
// without --skip-damaged nothing is written, with it the rest are packed.
TEST_F(PackSet, DamagedPhotosAreNamedTogetherAndCanBeLeftOut) {
  std::string camera = Photo("photos/00.jpg");
  struct Damage {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const Damage damages[] = {
      {"photos/04.jpg", "just some text", "not a picture the saver can show"},
      {"photos/11.jpg", camera.substr(0, camera.size() - 2), "the JPEG stream has no end-of-image marker"},
      {"photos/sub/17.png", std::string(), "not a picture the saver can show"},
  };
  std::vector<std::string> good = {camera};
  for (int i = 1; i < 20; ++i) {
    std::string name = "photos/" + std::string(i == 17 ? "sub/" : "") + (i < 10 ? "0" : "") + std::to_string(i) +
                       (i == 17 ? ".png" : ".jpg");
    bool bad = false;
    for (const Damage& d : damages) bad = bad || name == d.name;
    if (bad) continue;
    good.push_back(Photo(name));
  }
  for (const Damage& d : damages) {
    fs::create_directories(fs::path(Path(d.name)).parent_path());
    Write(Path(d.name), d.bytes);
  }
  ASSERT_EQ(good.size(), 17u);
  std::string pack = "pack -o '" + Path("s.DAT") + "' -n S '" + Path("photos") + "'";

  EXPECT_EQ(Run(pack), 1);
  EXPECT_NE(err_.find("3 of 20 photos could not be read"), std::string::npos) << err_;
  for (const Damage& d : damages)
    EXPECT_NE(err_.find(Path(d.name) + ": " + d.reason), std::string::npos) << d.name << "\n" << err_;
  EXPECT_NE(err_.find("--skip-damaged packs the other 17"), std::string::npos) << err_;
  EXPECT_EQ(Names(folder_), (std::vector<std::string>{"photos"}));

  ASSERT_EQ(Run(pack + " --skip-damaged"), 0) << err_;
  for (const Damage& d : damages)
    EXPECT_NE(err_.find(Path(d.name) + ": " + d.reason), std::string::npos) << d.name << "\n" << err_;
  EXPECT_NE(err_.find("left out 3 damaged photos"), std::string::npos) << err_;
  EXPECT_NE(out_.find("11 pictures in 2 packages"), std::string::npos) << out_;
  std::vector<std::string> packed = Pictures(Path("s.DAT"));
  EXPECT_EQ(Names(Path("s.set")), (std::vector<std::string>{"002.DAT", "003.DAT"}));
  for (const char* member : {"s.set/002.DAT", "s.set/003.DAT"})
    for (const std::string& picture : Pictures(Path(member))) packed.push_back(picture);
  packed.resize(17);
  EXPECT_EQ(packed, good);
}

// A camera's EXIF block, with the date the photo was taken, put behind the
// start-of-image marker of `jpeg`: IFD0 points to the EXIF directory, which
// holds DateTimeOriginal.
std::string WithDateTaken(const std::string& jpeg, const std::string& date) {
  std::string tiff = "II*";
  auto put16 = [&](unsigned v) { tiff += char(v & 0xFF), tiff += char(v >> 8); };
  auto put32 = [&](unsigned v) { put16(v & 0xFFFF), put16(v >> 16); };
  tiff += '\0';
  put32(8);
  put16(1);  // IFD0: the EXIF pointer
  put16(0x8769), put16(4), put32(1), put32(26);
  put32(0);
  put16(1);  // the EXIF directory, at 26: DateTimeOriginal, its text at 44
  put16(0x9003), put16(2), put32(20), put32(44);
  put32(0);
  tiff += date.substr(0, 19);
  tiff += '\0';
  std::string block = std::string("Exif\0\0", 6) + tiff;
  size_t length = block.size() + 2;
  return jpeg.substr(0, 2) + "\xFF\xE1" + char(length >> 8) + char(length & 0xFF) + block + jpeg.substr(2);
}

TEST_F(PackSet, OrderByDateTakenElseTheFileTimeTiesByName) {
  struct Dated {
    const char* name;
    const char* taken;  // EXIF; nullptr: none
    int fileYear;       // the file's modification time, 1 January
    int place;          // in date order
  };
  const Dated photos[] = {
      // The EXIF date wins over the file's time.
      {"a.jpg", "2021:05:01 10:00:00", 2017, 3},
      {"b.jpg", "2019:01:01 08:30:00", 2024, 1},
      {"c.jpg", nullptr, 2020, 2},
      // The same moment: by name.
      {"e.jpg", "2021:06:01 12:00:00", 2010, 4},
      {"f.jpg", "2021:06:01 12:00:00", 2010, 5},
      {"sub/g.jpg", nullptr, 2018, 0},
  };
  std::vector<std::string> expected(6);
  for (const Dated& photo : photos) {
    std::string path = "photos/" + std::string(photo.name);
    std::string bytes = Photo(path);
    if (photo.taken != nullptr) Write(Path(path), bytes = WithDateTaken(bytes, photo.taken));
    struct tm when = {};
    when.tm_year = photo.fileYear - 1900;
    when.tm_mday = 1;
    struct timeval times[2] = {{timegm(&when), 0}, {timegm(&when), 0}};
    ASSERT_EQ(utimes(Path(path).c_str(), times), 0);
    expected[photo.place] = bytes;
  }
  std::string pack = "pack -o '" + Path("s.DAT") + "' -n S '" + Path("photos") + "' --order ";
  ASSERT_EQ(Run(pack + "date"), 0) << err_;
  EXPECT_EQ(Pictures(Path("s.DAT")), expected);
  // By name, as without the option.
  ASSERT_EQ(Run(pack + "name"), 0) << err_;
  std::vector<std::string> byName = Pictures(Path("s.DAT"));
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(byName[i], expected[photos[i].place]) << photos[i].name;
  EXPECT_EQ(Run(pack + "size"), 2);
  EXPECT_NE(err_.find("--order takes name, date or shuffle, not 'size'"), std::string::npos) << err_;
  // A FIFO given by name is never opened for its date: it would wait for a
  // writer for ever. Reading it as a photo refuses it.
  ASSERT_EQ(mkfifo(Path("fifo.jpg").c_str(), 0600), 0);
  ASSERT_EQ(Run(pack + "date --skip-damaged '" + Path("fifo.jpg") + "'"), 0) << err_;
  EXPECT_NE(err_.find(Path("fifo.jpg") + " is not a regular file"), std::string::npos) << err_;
  EXPECT_EQ(Pictures(Path("s.DAT")), expected);
}

TEST_F(PackSet, ShuffleTakesEveryPhotoOnceInANewOrder) {
  std::vector<std::string> byName;
  for (int i = 10; i < 30; ++i) byName.push_back(Photo("photos/" + std::to_string(i) + ".jpg"));
  ASSERT_EQ(Run("pack -o '" + Path("s.DAT") + "' -n S --order shuffle '" + Path("photos") + "'"), 0) << err_;
  std::vector<std::string> packed = Pictures(Path("s.DAT"));
  for (const char* member : {"s.set/002.DAT", "s.set/003.DAT", "s.set/004.DAT"})
    for (const std::string& picture : Pictures(Path(member))) packed.push_back(picture);
  ASSERT_EQ(packed.size(), 24u);
  // The last member is filled up with the shuffled set's first four.
  EXPECT_EQ(std::vector<std::string>(packed.begin() + 20, packed.end()),
            std::vector<std::string>(packed.begin(), packed.begin() + 4));
  packed.resize(20);
  // One order of the 20! there is the name order; a shuffle that left the
  // photos as they were is a fault.
  EXPECT_NE(packed, byName);
  std::sort(packed.begin(), packed.end());
  std::sort(byName.begin(), byName.end());
  EXPECT_EQ(packed, byName);
}

}  // namespace
