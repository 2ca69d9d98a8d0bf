// A saver's photo-set choices through the real settings file: what is
// stored reads back, and whatever a hand-edited file holds reads as a usable
// choice.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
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

// One value as a hand edit leaves it.
struct RawValue {
  const char* what;
  const char* name;
  DWORD type;
  const void* bytes;
  DWORD size;
};

TEST_F(PhotoSetChoicesFile, HandEditedValuesReadAsTheDefault) {
  const DWORD zero = 0, sixtyOne = 61, two = 2, five = 5;
  const RawValue cases[] = {
      {"minutes 0", "Set minutes", REG_DWORD, &zero, 4},
      {"minutes 61", "Set minutes", REG_DWORD, &sixtyOne, 4},
      {"minutes as text", "Set minutes", REG_SZ, "5", 2},
      {"minutes too short", "Set minutes", REG_BINARY, &five, 2},
      {"order 2", "Set order", REG_DWORD, &two, 4},
      {"order as text", "Set order", REG_SZ, "1", 2},
  };
  for (const RawValue& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRaw(c.name, c.type, c.bytes, c.size);
    PhotoSetChoices read = ReadPhotoSetChoices("Beach");
    EXPECT_EQ(read.order, PhotoSetOrder::InTurn);
    EXPECT_EQ(read.minutes, 1u);
    ASSERT_EQ(StorePhotoSetChoices("Beach", {}), ERROR_SUCCESS);  // back to a clean start
  }
}

// Where the set stands: what the saver stores reads back; a value a hand
// edit spoiled reads as none, so the saver starts as on its first run.
TEST_F(PhotoSetChoicesFile, ThePlaceReadsBackAndSpoiledValuesReadAsNone) {
  EXPECT_EQ(ReadPhotoSetPlace("Beach").member, 0u);  // never stored
  PhotoSetPlace stored;
  stored.member = 7;
  stored.round = {3, 1, 999, 7, 2};
  ASSERT_EQ(StorePhotoSetPlace("Beach", stored), ERROR_SUCCESS);
  PhotoSetPlace read = ReadPhotoSetPlace("Beach");
  EXPECT_EQ(read.member, 7u);
  EXPECT_EQ(read.round, stored.round);
  // An order in turn keeps no round.
  ASSERT_EQ(StorePhotoSetPlace("Beach", PhotoSetPlace{2, {}}), ERROR_SUCCESS);
  EXPECT_TRUE(ReadPhotoSetPlace("Beach").round.empty());

  const DWORD zero = 0, thousand = 1000;
  const BYTE odd[] = {2, 0, 3}, noMember[] = {2, 0, 0, 0}, beyond[] = {0xE8, 0x03}, twice[] = {2, 0, 5, 0, 2, 0};
  // The member's spoiled values, then the round's.
  const RawValue cases[] = {
      {"member 0", "Set member", REG_DWORD, &zero, 4},
      {"member 1000", "Set member", REG_DWORD, &thousand, 4},
      {"member as text", "Set member", REG_SZ, "3", 2},
      {"round of odd length", "Set round", REG_BINARY, odd, sizeof odd},
      {"round holding 0", "Set round", REG_BINARY, noMember, sizeof noMember},
      {"round holding 1000", "Set round", REG_BINARY, beyond, sizeof beyond},
      {"round holding a member twice", "Set round", REG_BINARY, twice, sizeof twice},
      {"round as a number", "Set round", REG_DWORD, &thousand, 4},
  };
  for (const RawValue& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(StorePhotoSetPlace("Beach", PhotoSetPlace{4, {1, 4, 2}}), ERROR_SUCCESS);
    WriteRaw(c.name, c.type, c.bytes, c.size);
    PhotoSetPlace place = ReadPhotoSetPlace("Beach");
    bool memberSpoiled = strcmp(c.name, "Set member") == 0;
    EXPECT_EQ(place.member, memberSpoiled ? 0u : 4u);
    EXPECT_EQ(place.round, memberSpoiled ? (std::vector<int>{1, 4, 2}) : std::vector<int>{});
  }
}

}  // namespace
