// A saver's photo-set choices through the real settings file: what is
// stored reads back, and whatever a hand-edited file holds reads as a usable
// choice.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "host/photo_set_choices.h"
#include "tests/support/scratch_folder.h"

namespace {

class PhotoSetChoicesFile : public ::testing::Test {
 protected:
  void SetUp() override { setenv("GLIMMER_REGISTRY", scratch.Host("user.reg").c_str(), 1); }

  // Writes one raw value into the saver's key, as a hand edit would.
  void WriteRaw(const char* name, DWORD type, const void* bytes, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Vantrel\\Made with Glimmerkit\\Beach", 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(bytes), size), ERROR_SUCCESS);
    RegCloseKey(key);
  }

  ScratchFolder scratch;
};

TEST_F(PhotoSetChoicesFile, StoredChoicesReadBack) {
  PhotoSetChoices fresh = ReadPhotoSetChoices("Beach");  // never configured
  EXPECT_EQ(fresh.order, PhotoSetOrder::InTurn);
  EXPECT_EQ(fresh.minutes, 1u);

  ASSERT_EQ(StorePhotoSetChoices("Beach", {PhotoSetOrder::Shuffled, 60}), ERROR_SUCCESS);
  PhotoSetChoices read = ReadPhotoSetChoices("beach");  // key names ignore case
  EXPECT_EQ(read.order, PhotoSetOrder::Shuffled);
  EXPECT_EQ(read.minutes, 60u);
  EXPECT_NE(ReadHostFile(scratch.Host("user.reg")).find("\"Set minutes\"=dword:0000003c"), std::string::npos)
      << ReadHostFile(scratch.Host("user.reg"));
}

TEST_F(PhotoSetChoicesFile, OutOfRangeIsRefusedAndNothingIsWritten) {
  const PhotoSetChoices refused[] = {
      {PhotoSetOrder::InTurn, 0}, {PhotoSetOrder::InTurn, 61}, {static_cast<PhotoSetOrder>(2), 1}};
  for (const PhotoSetChoices& choices : refused) {
    SCOPED_TRACE(choices.minutes);
    EXPECT_EQ(StorePhotoSetChoices("Beach", choices), ERROR_INVALID_PARAMETER);
  }
  EXPECT_EQ(ReadHostFile(scratch.Host("user.reg")).find("Beach"), std::string::npos);
}

TEST_F(PhotoSetChoicesFile, HandEditedValuesReadAsTheDefault) {
  const DWORD zero = 0, sixtyOne = 61, two = 2, five = 5;
  struct Case {
    const char* what;
    const char* name;
    DWORD type;
    const void* bytes;
    DWORD size;
  } cases[] = {
      {"minutes 0", "Set minutes", REG_DWORD, &zero, 4},
      {"minutes 61", "Set minutes", REG_DWORD, &sixtyOne, 4},
      {"minutes as text", "Set minutes", REG_SZ, "5", 2},
      {"minutes too short", "Set minutes", REG_BINARY, &five, 2},
      {"order 2", "Set order", REG_DWORD, &two, 4},
      {"order as text", "Set order", REG_SZ, "1", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRaw(c.name, c.type, c.bytes, c.size);
    PhotoSetChoices read = ReadPhotoSetChoices("Beach");
    EXPECT_EQ(read.order, PhotoSetOrder::InTurn);
    EXPECT_EQ(read.minutes, 1u);
    ASSERT_EQ(StorePhotoSetChoices("Beach", {}), ERROR_SUCCESS);  // back to a clean start
  }
}

}  // namespace
