/*
 * Walks a package's fixed fields in order: the banner, the settings, the length-prefixed name and
 * description, then the picture directory placed after the description. PackageBytes does every
 * fixed-field read, zero-filling past the end and remembering the first field cut short, so the
 * walk never reads out of bounds and later offsets stay computable. InspectPicture then checks
 * each directory entry against the mapped bytes, spending one shared pixel budget in slot order.
 * Problems, notes and the closing verdict on whether the file is a package at all go into one
 * PackageReport.
 */
#include "tools/glimmerkit/package_inspector.h"

#include <algorithm>
#include <cstring>

#include "package/package_layout.h"
#include "package/picture_limits.h"

namespace {

// Reads the package like the saver: bytes past the end read as zero, and
// the first read that runs past the end is remembered as the damage.
class PackageBytes {
 public:
  PackageBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  void Read(uint64_t at, void* out, size_t count, const char* what) {
    uint8_t* dest = static_cast<uint8_t*>(out);
    memset(dest, 0, count);
    // Copies only the part inside the file. For example, size 10, at 8 and count 4 copies 2 bytes
    // and leaves 2 zeros.
    if (at < size_) memcpy(dest, data_ + at, std::min<uint64_t>(count, size_ - at));
    // Only the first short read is kept, so the report names the earliest field the file ends
    // inside.
    if (at + count > size_ && shortWhat_.empty()) {
      shortWhat_ = what;
      shortNeeded_ = at + count;
    }
  }
  uint32_t Number(uint64_t at, int bytes, const char* what) {
    uint8_t raw[4] = {};
    Read(at, raw, bytes, what);
    // Little-endian, with raw[0] the lowest byte; a 2-byte read leaves raw[2] and raw[3] zero.
    // raw[3] is widened first so that shifting it by 24 stays unsigned.
    return raw[0] | raw[1] << 8 | raw[2] << 16 | static_cast<uint32_t>(raw[3]) << 24;
  }
  std::string Text(uint64_t at, size_t count, const char* what) {
    std::string text(count, '\0');
    Read(at, text.data(), count, what);
    return text;
  }
  // The first field the package ends inside, as a sentence; empty if none.
  std::string Shortfall() const {
    if (shortWhat_.empty()) return {};
    return "the package ends at byte " + std::to_string(size_) + ", inside the " + shortWhat_ +
           " (which needs " + std::to_string(shortNeeded_) + " bytes)";
  }

 private:
  const uint8_t* data_;
  size_t size_;
  std::string shortWhat_;
  uint64_t shortNeeded_ = 0;
};

// Checks one picture as the saver's loading would take it; `pixelsLeft` is
// what is left of the package's budget, and shrinks by what the picture takes.
void InspectPicture(const uint8_t* bytes, size_t size, uint64_t* pixelsLeft, PictureReport* picture) {
  // Offset 0 marks an empty slot: nothing to check and no pixels spent.
  if (picture->offset == 0) return;
  if (picture->offset > 0x7FFFFFFFu) {
    picture->problem = "offset " + std::to_string(picture->offset) + " is at or above 2^31, which the saver refuses";
    return;
  }
  if (picture->offset >= size) {
    picture->problem = "offset " + std::to_string(picture->offset) + " lies beyond the end of the package";
    return;
  }
  const uint8_t* data = bytes + picture->offset;
  // room runs from the offset to the end of the file, so the JPEG readers never look past the
  // mapping.
  size_t room = size - picture->offset;
  picture->facts = ReadJpegFacts(data, room);
  if (!picture->facts.problem.empty()) {
    picture->problem = "not a picture the saver can show: " + picture->facts.problem;
    return;
  }
  int scans = 0;
  picture->length = JpegStreamLength(data, room, &scans);
  if (picture->length == 0) {
    picture->problem = "the picture has no end-of-image marker (cut short?)";
    return;
  }
  if (scans > kMaxPictureScans) {
    picture->problem = "damaged: " + std::to_string(scans) + " scans, more than the " +
                       std::to_string(kMaxPictureScans) + " the saver decodes";
    return;
  }
  // A 64-bit product, so width times height cannot overflow.
  uint64_t pixels = static_cast<uint64_t>(picture->facts.width) * picture->facts.height;
  // The budget is spent in slot order, so a later picture fails once earlier ones have used it up;
  // a picture that fails any check spends nothing.
  if (pixels > *pixelsLeft) {
    picture->problem = "too large: with the pictures before it, more than the " + std::to_string(kMaxPackagePixels) +
                       " pixels the saver loads for one package";
    return;
  }
  *pixelsLeft -= pixels;
}

// Texts people write hold no control bytes but tabs and line breaks; the
// bytes of a file that is something else nearly always do.
bool HoldsControlBytes(const std::string& text) {
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    // The unsigned copy keeps bytes 0x80 and up, negative as char, from counting as control bytes.
    if (byte < 0x20 && c != '\t' && c != '\r' && c != '\n') return true;
  }
  return false;
}

bool StartsLikeAJpeg(const uint8_t* data, size_t size) {
  return size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

}  // namespace

PackageReport InspectPackage(const uint8_t* data, size_t size) {
  PackageReport report;
  report.size = size;
  PackageBytes file(data, size);

  std::string banner = file.Text(kBannerOffset, kBannerSize, "banner");
  // npos when the whole area holds no NUL; substr(0, npos) then keeps all kBannerSize bytes.
  size_t end = banner.find('\0');
  if (end == std::string::npos)
    report.notes.push_back("the banner has no terminating NUL; the saver shows all " +
                           std::to_string(kBannerSize) + " bytes of its area");
  report.banner = banner.substr(0, end);

  file.Read(kSettingsOffset, report.settings.data(), kSettingsSize, "settings");
  uint32_t nameLength = file.Number(kNameLengthOffset, 2, "name length");
  report.name = file.Text(kNameLengthOffset + 2, nameLength, "name");
  // The description follows the name directly, so its place moves with nameLength. For example, a
  // 5-byte name puts the description length at kNameLengthOffset + 7.
  uint32_t descriptionAt = kNameLengthOffset + 2 + nameLength;
  uint32_t descriptionLength = file.Number(descriptionAt, 2, "description length");
  report.description = file.Text(descriptionAt + 2, descriptionLength, "description");
  report.descriptionEnd = descriptionAt + 2 + descriptionLength;
  // The saver runs such a package, but its settings dialog shows no package.
  if (report.name.empty() || report.name[0] == '\0')
    report.notes.push_back(
        "the name is empty: the saver's settings dialog shows this package as no package (no name, no description, "
        "no song choice)");
  if (nameLength > kSaverNameMaxLength)
    report.notes.push_back("the name has " + std::to_string(nameLength) + " bytes; the saver uses the first " +
                           std::to_string(kSaverNameMaxLength));

  // The count byte is read as signed, so bytes 0x80 and up give a negative count and no pictures
  // are visited.
  int declared = static_cast<int8_t>(report.settings[kImageCountByte]);
  if (declared > kMaxPackagePictures)
    report.problems.push_back("imageCount is " + std::to_string(declared) + ", more than the " +
                              std::to_string(kMaxPackagePictures) + " pictures a package holds; the saver loads the first " +
                              std::to_string(kMaxPackagePictures));
  if (declared <= 0) report.notes.push_back("imageCount is " + std::to_string(declared) + ": no pictures");
  // For example, a declared count above kMaxPackagePictures visits only the first
  // kMaxPackagePictures slots, and a negative one visits none.
  int visited = std::clamp(declared, 0, kMaxPackagePictures);
  for (int slot = 0; slot < visited; ++slot) {
    PictureReport picture;
    picture.slot = slot;
    // Entries follow the description; in a package cut short here they read as zero, which counts
    // as an empty slot.
    picture.offset = file.Number(DirectoryEntryOffset(report.descriptionEnd, slot), 4, "picture directory");
    report.pictures.push_back(picture);
  }
  // Damage in the fixed part first: later values read as zero because of it.
  std::string shortfall = file.Shortfall();
  // Inserted ahead of any imageCount problem already recorded.
  if (!shortfall.empty()) report.problems.insert(report.problems.begin(), shortfall);

  uint64_t pixelsLeft = kMaxPackagePixels;
  int named = 0, showable = 0;
  for (PictureReport& picture : report.pictures) {
    InspectPicture(data, size, &pixelsLeft, &picture);
    // named counts slots with an offset and showable those the saver loads; together they tell a
    // broken package from no package.
    if (picture.offset != 0) ++named;
    if (picture.offset != 0 && picture.problem.empty()) ++showable;
    if (!picture.problem.empty())
      report.problems.push_back("picture " + std::to_string(picture.slot + 1) + ": " + picture.problem);
  }

  // Only the first verdict that holds is kept, so a file opening with the JPEG start bytes is
  // called a JPEG even if later tests also hold. Control bytes in the texts condemn a file only
  // when no picture is showable, so a package with a garbled name but good pictures stays a
  // package.
  if (StartsLikeAJpeg(data, size))
    report.notAPackage = "it is a JPEG picture ('glimmerkit pack' makes a package of pictures)";
  else if (!shortfall.empty())
    report.notAPackage = "too short for the fields every package has";
  else if (named > 0 && showable == 0)
    report.notAPackage = "none of the pictures it names can be shown";
  else if (showable == 0 && (HoldsControlBytes(report.banner) || HoldsControlBytes(report.name) ||
                             HoldsControlBytes(report.description)))
    report.notAPackage = "no pictures, and its texts hold control bytes (other data)";
  return report;
}
