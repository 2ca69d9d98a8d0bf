#include "tools/glimmerkit/photo_order.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <utility>

#include "platform/file_limits.h"
#include "tools/glimmerkit/photo_decoding.h"

namespace {

// "2024:07:01 18:30:05" as seconds since 1970; a camera writes its local
// time, so the local time zone turns it into the same scale as a file's
// modification time. False for text that is no such date (cameras without
// a clock write "0000:00:00 00:00:00" or blanks).
bool ExifSeconds(const std::string& text, time_t* seconds) {
  struct tm when = {};
  int consumed = 0;
  if (sscanf(text.c_str(), "%4d:%2d:%2d %2d:%2d:%2d%n", &when.tm_year, &when.tm_mon, &when.tm_mday, &when.tm_hour,
             &when.tm_min, &when.tm_sec, &consumed) != 6 ||
      consumed != 19)
    return false;
  if (when.tm_year < 1800 || when.tm_mon < 1 || when.tm_mon > 12 || when.tm_mday < 1 || when.tm_mday > 31 ||
      when.tm_hour > 23 || when.tm_min > 59 || when.tm_sec > 60)
    return false;
  when.tm_year -= 1900;
  when.tm_mon -= 1;
  when.tm_isdst = -1;
  *seconds = mktime(&when);
  return true;
}

// When the photo at `path` was taken, as near as its file tells.
time_t TakenAt(const std::string& path) {
  struct stat info;
  // What is no regular file of a photo's size is not opened here; reading
  // it fails later, with the reason.
  if (stat(path.c_str(), &info) != 0) return 0;
  if (!S_ISREG(info.st_mode) || uint64_t(info.st_size) > platform::kMaxPhotoFileBytes) return info.st_mtime;
  time_t taken = 0;
  return ExifSeconds(ReadDateTaken(path), &taken) ? taken : info.st_mtime;
}

}  // namespace

bool ParsePhotoOrder(const std::string& text, PhotoOrder* order) {
  if (text == "name") *order = PhotoOrder::kName;
  else if (text == "date") *order = PhotoOrder::kDate;
  else if (text == "shuffle") *order = PhotoOrder::kShuffle;
  else return false;
  return true;
}

void OrderPhotos(PhotoOrder order, std::vector<std::string>* photos) {
  if (order == PhotoOrder::kShuffle) {
    std::random_device seed;
    std::shuffle(photos->begin(), photos->end(), std::mt19937_64(uint64_t(seed()) << 32 | seed()));
  } else if (order == PhotoOrder::kDate) {
    std::vector<std::pair<time_t, std::string>> dated;
    for (std::string& photo : *photos) dated.emplace_back(TakenAt(photo), std::move(photo));
    std::stable_sort(dated.begin(), dated.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    photos->clear();
    for (auto& photo : dated) photos->push_back(std::move(photo.second));
  }
}
