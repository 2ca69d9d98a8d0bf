#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>  // program_invocation_short_name
#include <cstring>
#include <filesystem>
#include <string>

#include "package/content_package.h"
#include "package/picture_limits.h"
#include "package/picture_loading.h"
#include "hostile_pictures.h"
#include "package_fixtures.h"

namespace {

const Rgb kColours[6] = {{220, 30, 30}, {30, 200, 30}, {30, 30, 220}, {220, 220, 30}, {30, 220, 220}, {220, 30, 220}};

std::vector<uint8_t> Picture(int i) { return EncodeJpeg(SolidPicture(16 + 8 * i, 16, kColours[i])); }

// Opens the package at `packagePath` the way the scene window does
// (settings, name, description length) and loads its pictures.
void LoadPictures(PictureLoading& loading, const std::string& packagePath, LONG clientWidth = 640) {
  HFILE package = _lopen(packagePath.c_str(), OF_READ);
  ASSERT_NE(package, HFILE_ERROR);
  SceneSettings settings;
  LONG descriptionEnd = ReadSceneHeader(package, &settings);
  LoadPackagePicturesForWidth(loading, clientWidth, packagePath.c_str(), package, descriptionEnd,
                              settings.imageCount);
  // The loader closed the package.
  EXPECT_EQ(_lclose(package), HFILE_ERROR);
}

// Writes `contents` (or `bytes`) as the package and loads its pictures.
void LoadPackage(PictureLoading& loading, const TestFolder& folder, const PackageContents& contents,
                 LONG clientWidth = 640, std::vector<uint8_t>* bytes = nullptr) {
  std::vector<uint8_t> written = WritePackage(contents);
  if (bytes) written = *bytes;
  WriteHostFile(folder.Host("p.DAT"), written);
  LoadPictures(loading, folder.Windows("p.DAT"), clientWidth);
}

// The loading's temporary file was in `folder` (Windows form, ending in a
// backslash), named with `prefix`, and is gone.
void ExpectTempFileGone(const PictureLoading& loading, const TestFolder& folder, const std::string& windowsFolder,
                        const std::string& prefix) {
  std::string path = loading.tempBmpPath;
  EXPECT_EQ(path.substr(0, windowsFolder.size() + prefix.size()), windowsFolder + prefix);
  EXPECT_EQ(path.substr(path.size() - 4), ".TMP");
  EXPECT_TRUE(std::filesystem::is_empty(folder.Host("runtime/glimmerkit")));
}

void ExpectSlots(const PictureLoading& loading, const std::vector<int>& filled) {
  for (int slot = 0; slot < kMaxPackagePictures; ++slot) {
    SCOPED_TRACE(slot);
    bool expected = std::find(filled.begin(), filled.end(), slot) != filled.end();
    ASSERT_EQ(loading.pictureDib[slot] != nullptr, expected);
    if (!expected) continue;
    PackedDib dib = loading.pictureDib[slot];
    EXPECT_EQ(DibBitCount(dib), 24);
    const BYTE* bits = DibBits(dib);
    EXPECT_TRUE(Near({bits[2], bits[1], bits[0]}, kColours[slot]));
  }
}

struct LoadCase {
  const char* name;
  std::vector<int> pictures;  // slot numbers with a picture; -1 an empty slot, -2 a picture that fails
  int imageCount;
  std::vector<int> filled;
};

TEST(PictureLoading, FillsTheSlotsTheDirectoryNames) {
  const LoadCase cases[] = {
      {"offsets 0, valid, 0", {-1, 1, -1}, 3, {1}},
      {"a failing middle picture", {0, -2, 2}, 3, {0, 2}},
      {"six pictures", {0, 1, 2, 3, 4, 5}, 6, {0, 1, 2, 3, 4, 5}},
      {"imageCount 0", {0, 1}, 0, {}},
      {"imageCount -1 (255)", {0, 1}, -1, {}},
      {"imageCount -128", {0, 1}, -128, {}},
      {"imageCount 9: the first six", {0, 1, 2, 3, 4, 5, 0, 1, 2}, 9, {0, 1, 2, 3, 4, 5}},
      {"imageCount 127: the first six", {0, 1, 2, 3, 4, 5}, 127, {0, 1, 2, 3, 4, 5}},
      {"fewer entries than declared", {0, 1}, 4, {0, 1}},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestFolder folder;
    PackageContents contents;
    contents.settings[0] = static_cast<uint8_t>(c.imageCount);
    contents.name = "Loader";
    contents.description = "Pictures for the loader";
    for (int p : c.pictures) {
      if (p == -1) contents.pictures.push_back({});
      else if (p == -2) contents.pictures.push_back(std::vector<uint8_t>(300, 0x33));
      else contents.pictures.push_back(Picture(p));
    }
    PictureLoading loading;
    LoadPackage(loading, folder, contents);
    ExpectSlots(loading, c.filled);
    // The temporary file is gone, pictures or none.
    ExpectTempFileGone(loading, folder, folder.Windows("runtime/glimmerkit/"), "SSS");
    FreeLoadedPictures(loading);
  }
}

TEST(PictureLoading, TruncatedPackageLoadsWhatItHolds) {
  TestFolder folder;
  PackageContents contents;
  contents.settings[0] = 3;
  contents.pictures = {Picture(0), Picture(1), Picture(2)};
  std::vector<uint8_t> bytes = WritePackage(contents);
  // Cut inside the second picture: the third entry points beyond the end.
  uint32_t area = PictureAreaOffset(contents);
  bytes.resize(area + contents.pictures[0].size() + 40);
  PictureLoading loading;
  LoadPackage(loading, folder, contents, 640, &bytes);
  EXPECT_NE(loading.pictureDib[0], nullptr);
  EXPECT_EQ(loading.pictureDib[2], nullptr);
  FreeLoadedPictures(loading);

  // Cut inside the directory: the entries not read count as 0, empty slots.
  bytes = WritePackage(contents);
  bytes.resize(DirectoryEntryOffset(kNameLengthOffset + 4, 1) + 2);
  loading = PictureLoading{};
  LoadPackage(loading, folder, contents, 640, &bytes);
  ExpectSlots(loading, {});
}

TEST(PictureLoading, BytesTheLoaderNeverReadsChangeNothing) {
  TestFolder folder;
  PackageContents contents;
  contents.settings[0] = 2;
  contents.name = "N";
  contents.description = "D";
  contents.pictures = {Picture(0), Picture(1)};
  std::vector<uint8_t> bytes = WritePackage(contents);
  uint32_t descriptionEnd = kNameLengthOffset + 2 + 1 + 2 + 1;
  // The gap behind the description and the second half of each entry.
  std::fill_n(bytes.begin() + descriptionEnd, kDirectoryGap, 0xFF);
  for (int i = 0; i < 2; ++i) std::fill_n(bytes.begin() + DirectoryEntryOffset(descriptionEnd, i) + 4, 4, 0xA5);
  std::fill_n(bytes.begin(), kBannerOffset, 0x5A);
  PictureLoading loading;
  LoadPackage(loading, folder, contents, 640, &bytes);
  ExpectSlots(loading, {0, 1});
  FreeLoadedPictures(loading);
}

// Everything of each slot's bitmap: header, table and bits.
std::vector<std::vector<BYTE>> SlotBytes(const PictureLoading& loading) {
  std::vector<std::vector<BYTE>> slots;
  for (PackedDib dib : loading.pictureDib) {
    if (dib == nullptr) {
      slots.emplace_back();
      continue;
    }
    const BYTE* start = reinterpret_cast<const BYTE*>(dib);
    const BYTE* end = DibBits(dib) + DibImageSize(dib);
    slots.emplace_back(start, end);
  }
  return slots;
}

TEST(PictureLoading, TwoProcessesLoadingAtOnceGetWhatALoneLoadGets) {
  TestFolder folder;
  PackageContents contents;
  contents.settings[0] = 6;
  for (int i = 0; i < 6; ++i)
    contents.pictures.push_back(EncodeJpeg(QuadrantPicture(160 + 16 * i, 96, kColours[i], kColours[(i + 1) % 6],
                                                           kColours[(i + 2) % 6], kColours[(i + 3) % 6])));
  PictureLoading lone;
  LoadPackage(lone, folder, contents);
  std::vector<std::vector<BYTE>> alone = SlotBytes(lone);
  FreeLoadedPictures(lone);
  for (const auto& slot : alone) ASSERT_FALSE(slot.empty());

  // Each process counts the loads that differ from the lone one.
  constexpr int kLoads = 100;
  pid_t children[2];
  for (pid_t& child : children) {
    child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int differing = 0;
      for (int load = 0; load < kLoads; ++load) {
        PictureLoading loading;
        LoadPictures(loading, folder.Windows("p.DAT"));
        if (SlotBytes(loading) != alone) ++differing;
        FreeLoadedPictures(loading);
      }
      _exit(differing > 100 ? 100 : differing);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "loads that differed from a lone load";
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.Host("runtime/glimmerkit")));
}

// Six pictures that each claim 64 megapixels (a few kilobytes of package):
// the first two take the package's whole budget, the others are refused as
// too large and named.
TEST(PictureLoading, APackagesPicturesShareOneBudget) {
  TestFolder folder;
  PackageContents contents;
  contents.settings[0] = 6;
  for (int i = 0; i < 6; ++i) contents.pictures.push_back(SizeClaim(8192, 8192));
  testing::internal::CaptureStderr();
  PictureLoading loading;
  LoadPackage(loading, folder, contents);
  std::string said = testing::internal::GetCapturedStderr();
  for (int slot = 0; slot < 6; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(loading.pictureDib[slot] != nullptr, slot < 2);
    bool named = said.find("picture " + std::to_string(slot + 1) + " of ") != std::string::npos;
    EXPECT_EQ(named, slot >= 2) << said;
  }
  EXPECT_NE(said.find("not shown: too large: 8192 x 8192 pixels"), std::string::npos) << said;
  // Said in the name of the program that loads (the saver, or a tool).
  EXPECT_NE(said.find(std::string(program_invocation_short_name) + ": picture 3 of "), std::string::npos) << said;
  FreeLoadedPictures(loading);
}

// Pictures converting at once share the budget as one after another would.
// The first picture claims 64 megapixels and fails only after 100 scans
// over them; meanwhile the second (32 megapixels) is taken and the third
// (64) must wait for the first to end: its failure gives its share back,
// so the third is taken and only the fourth is too large. What is not
// shown is reported in picture order.
TEST(PictureLoading, PicturesConvertingAtOnceShareTheBudgetInOrder) {
  TestFolder folder;
  PackageContents contents;
  contents.settings[0] = 4;
  contents.pictures = {ScanBomb(8192, 8192, kMaxPictureScans + 50), SizeClaim(8192, 4096), SizeClaim(8192, 8192),
                       SizeClaim(8192, 8192)};
  testing::internal::CaptureStderr();
  PictureLoading loading;
  LoadPackage(loading, folder, contents);
  std::string said = testing::internal::GetCapturedStderr();
  for (int slot = 0; slot < kMaxPackagePictures; ++slot)
    EXPECT_EQ(loading.pictureDib[slot] != nullptr, slot == 1 || slot == 2) << "slot " << slot << ": " << said;
  size_t first = said.find("picture 1 of "), fourth = said.find("picture 4 of ");
  ASSERT_NE(first, std::string::npos) << said;
  ASSERT_NE(fourth, std::string::npos) << said;
  EXPECT_LT(first, fourth) << said;
  EXPECT_NE(said.find("more than 100 scans"), std::string::npos) << said;
  EXPECT_NE(said.find("left of the package's budget"), std::string::npos) << said;
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
  EXPECT_TRUE(std::filesystem::is_empty(folder.Host("runtime/glimmerkit")));
  FreeLoadedPictures(loading);
}

// The two halves of a loading with work of the caller's between them, and a
// loading freed before it was finished: the same slots, no file left.
TEST(PictureLoading, StartedLoadingFinishesOnceWhateverComesBetween) {
  TestFolder folder;
  PackageContents contents;
  contents.settings[0] = 6;
  for (int i = 0; i < 6; ++i) contents.pictures.push_back(Picture(i));
  WriteHostFile(folder.Host("p.DAT"), WritePackage(contents));
  std::string packagePath = folder.Windows("p.DAT");
  for (bool freedUnfinished : {false, true}) {
    SCOPED_TRACE(freedUnfinished);
    HFILE package = _lopen(packagePath.c_str(), OF_READ);
    ASSERT_NE(package, HFILE_ERROR);
    SceneSettings settings;
    LONG descriptionEnd = ReadSceneHeader(package, &settings);
    PictureLoading loading;
    StartPackagePicturesForWidth(loading, 640, packagePath.c_str(), package, descriptionEnd, settings.imageCount);
    // The caller's own file work goes on meanwhile.
    HFILE other = _lopen(packagePath.c_str(), OF_READ);
    EXPECT_NE(other, HFILE_ERROR);
    _lclose(other);
    if (freedUnfinished) {
      FreeLoadedPictures(loading);
      EXPECT_EQ(loading.conversions, nullptr);
    } else {
      FinishPackagePictures(loading);
      FinishPackagePictures(loading);  // a second finish does nothing
      ExpectSlots(loading, {0, 1, 2, 3, 4, 5});
      FreeLoadedPictures(loading);
    }
    EXPECT_EQ(_lclose(package), HFILE_ERROR);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Host("runtime/glimmerkit")));
  }
}

// A finish that may not wait long asks whether to give up while the
// pictures convert: given up, the conversions stop, no picture is kept,
// the package is closed and the temporary files are gone; never given up,
// it is the plain finish. Asked at once or only after some waits, with
// pictures large enough to be under way when the answer comes.
TEST(PictureLoading, AFinishThatGivesUpKeepsNothingAndLeavesNothing) {
  TestFolder folder;
  PackageContents contents;
  contents.settings[0] = 6;
  for (int i = 0; i < 6; ++i) contents.pictures.push_back(EncodeJpeg(SolidPicture(2048, 2048, kColours[i])));
  WriteHostFile(folder.Host("p.DAT"), WritePackage(contents));
  std::string packagePath = folder.Windows("p.DAT");
  struct GiveUpCase {
    const char* name;
    int answersBeforeYes;  // -1: never
  } cases[] = {{"at once", 0}, {"after a few looks", 3}, {"never", -1}};
  for (const GiveUpCase& c : cases) {
    SCOPED_TRACE(c.name);
    HFILE package = _lopen(packagePath.c_str(), OF_READ);
    ASSERT_NE(package, HFILE_ERROR);
    SceneSettings settings;
    LONG descriptionEnd = ReadSceneHeader(package, &settings);
    PictureLoading loading;
    StartPackagePicturesForWidth(loading, 640, packagePath.c_str(), package, descriptionEnd, settings.imageCount);
    struct Looks {
      int left;
      int asked = 0;
    } looks{c.answersBeforeYes};
    bool finished = FinishPackagePicturesUnless(
        loading,
        [](void* context) {
          Looks& l = *static_cast<Looks*>(context);
          ++l.asked;
          return l.left >= 0 && l.left-- == 0;
        },
        &looks);
    // Asked nothing more once it said yes; finished unless it did.
    if (c.answersBeforeYes >= 0 && !finished) {
      EXPECT_EQ(looks.asked, c.answersBeforeYes + 1);
    }
    if (c.answersBeforeYes < 0) {
      EXPECT_TRUE(finished);
    }
    EXPECT_EQ(loading.conversions, nullptr);
    if (finished) {
      ExpectSlots(loading, {0, 1, 2, 3, 4, 5});
    } else {
      for (PackedDib dib : loading.pictureDib) EXPECT_EQ(dib, nullptr);
    }
    FreeLoadedPictures(loading);
    EXPECT_EQ(_lclose(package), HFILE_ERROR);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Host("runtime/glimmerkit")));
  }
}

TEST(PictureLoading, PrefixFollowsTheClientWidth) {
  const struct {
    LONG width;
    const char* file;
  } cases[] = {{0, "SSP"}, {319, "SSP"}, {320, "SSS"}, {1920, "SSS"}};
  for (auto c : cases) {
    SCOPED_TRACE(c.width);
    TestFolder folder;
    PackageContents contents;
    contents.settings[0] = 1;
    contents.pictures = {Picture(0)};
    PictureLoading loading;
    LoadPackage(loading, folder, contents, c.width);
    // In the layer's private temporary folder, never in a shared one.
    ExpectTempFileGone(loading, folder, folder.Windows("runtime/glimmerkit/"), c.file);
    ExpectSlots(loading, {0});
    FreeLoadedPictures(loading);
  }
}

TEST(PictureLoading, TemporaryFolderTooLongFallsBackToTheDataRoot) {
  TestFolder folder;
  // A runtime folder whose temporary name cannot be formed in 260 bytes.
  std::string deep = folder.Host("");
  while (deep.size() < 250) deep += "/" + std::string(40, 'd');
  std::filesystem::create_directories(deep);
  chmod(deep.c_str(), 0700);
  setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);

  PackageContents contents;
  contents.settings[0] = 2;
  contents.pictures = {Picture(0), Picture(1)};
  PictureLoading loading;
  LoadPackage(loading, folder, contents, 800);
  std::string path = loading.tempBmpPath;
  EXPECT_EQ(path.substr(0, folder.Windows("root").size() + 4), folder.Windows("root") + "\\SSS");
  EXPECT_TRUE(std::filesystem::is_empty(folder.Host("root")));
  ExpectSlots(loading, {0, 1});
  FreeLoadedPictures(loading);
}

}  // namespace

namespace {

TEST(PictureLoading, TheSceneWindowsClientWidthChoosesThePrefix) {
  WNDCLASSA cls{};
  cls.lpfnWndProc = DefWindowProcA;
  cls.lpszClassName = "PictureLoadingScene";
  ASSERT_NE(RegisterClassA(&cls), 0);
  const struct {
    int width;
    const char* file;
  } cases[] = {{319, "SSP"}, {320, "SSS"}};
  for (auto c : cases) {
    SCOPED_TRACE(c.width);
    TestFolder folder;
    HWND window = CreateWindowExA(0, cls.lpszClassName, "", WS_POPUP, 0, 0, c.width, 200, nullptr, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(window, nullptr);
    PackageContents contents;
    contents.settings[0] = 1;
    contents.pictures = {Picture(0)};
    WriteHostFile(folder.Host("p.DAT"), WritePackage(contents));
    std::string packagePath = folder.Windows("p.DAT");
    HFILE package = _lopen(packagePath.c_str(), OF_READ);
    PictureLoading loading;
    LoadPackagePictures(loading, window, packagePath.c_str(), package, static_cast<LONG>(kNameLengthOffset + 4), 1);
    ExpectTempFileGone(loading, folder, folder.Windows("runtime/glimmerkit/"), c.file);
    ExpectSlots(loading, {0});
    FreeLoadedPictures(loading);
    DestroyWindow(window);
  }
}

}  // namespace
