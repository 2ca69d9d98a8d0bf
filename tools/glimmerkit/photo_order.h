// The order pack puts the photos in: as given (folders by the relative
// path), by the date each was taken, or shuffled.
#pragma once

#include <string>
#include <vector>

enum class PhotoOrder { kName, kDate, kShuffle };

// "name", "date" or "shuffle"; false for any other text.
bool ParsePhotoOrder(const std::string& text, PhotoOrder* order);

// Puts `photos`, given in name order, in `order`. By date: the date the
// photo's EXIF block says it was taken, else the file's modification time;
// photos of the same moment keep their name order. Shuffled: a new order
// each time.
void OrderPhotos(PhotoOrder order, std::vector<std::string>* photos);
