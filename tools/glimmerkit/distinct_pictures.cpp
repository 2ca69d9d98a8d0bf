/*
 * Keeps each picture's length and byte hash across every package added, so a photo repeated in a
 * set's last member adds nothing; a picture whose bounds leave the package is counted apart.
 */
#include "tools/glimmerkit/distinct_pictures.h"

#include <functional>

void DistinctPictures::Add(const uint8_t* data, size_t size, const PackageReport& report) {
  for (const PictureReport& picture : report.pictures) {
    if (picture.offset == 0) continue;
    if (picture.length == 0 || picture.offset > size || size - picture.offset < picture.length) {
      ++unknown_;  // a damaged picture: one of its own
      continue;
    }
    std::string_view bytes(reinterpret_cast<const char*>(data) + picture.offset, picture.length);
    seen_.emplace(picture.length, std::hash<std::string_view>()(bytes));
  }
}
