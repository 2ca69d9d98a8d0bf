#include "tools/glimmerkit/picture_sources.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// By name only: a folder may hold anything, and files named one by one are
// judged by their bytes.
bool LooksLikePicture(const fs::path& path) {
  std::string extension = path.extension().string();
  for (const char* known : {".jpg", ".jpeg", ".jpe", ".jfif", ".png", ".webp", ".heic", ".heif", ".hif", ".tif",
                            ".tiff", ".gif"})
    if (strcasecmp(extension.c_str(), known) == 0) return true;
  return false;
}

bool AddFolder(const fs::path& folder, PictureSources* sources, std::string* error) {
  std::error_code failure;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure)) {
    std::error_code ignored;  // a dangling link in the folder is simply not a picture
    if (!it->is_regular_file(ignored)) continue;
    if (LooksLikePicture(it->path()))
      found.push_back(it->path());
    else
      sources->skipped.push_back(it->path().string());
  }
  if (failure) return *error = folder.string() + ": " + failure.message(), false;
  std::sort(found.begin(), found.end());
  for (const fs::path& path : found) sources->pictures.push_back(path.string());
  std::sort(sources->skipped.begin(), sources->skipped.end());
  return true;
}

}  // namespace

bool AddPicturePath(const std::string& path, PictureSources* sources, std::string* error) {
  std::error_code failure;
  if (fs::is_directory(path, failure)) return AddFolder(path, sources, error);
  sources->pictures.push_back(path);  // reading it tells what is wrong with it, if anything
  return true;
}

bool AddPictureList(const std::string& list, PictureSources* sources, std::string* error) {
  std::ifstream file;
  fs::path base;
  if (list != "-") {
    std::error_code failure;
    if (fs::is_directory(list, failure)) return *error = list + ": is a directory, not a list of pictures", false;
    file.open(list);
    if (!file) return *error = list + ": cannot open: " + strerror(errno), false;
    base = fs::path(list).parent_path();
  }
  std::istream& in = list == "-" ? std::cin : file;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    fs::path path(line);
    sources->pictures.push_back((path.is_absolute() || base.empty() ? path : base / path).string());
  }
  if (in.bad()) return *error = list + ": cannot read: " + strerror(errno), false;
  return true;
}
