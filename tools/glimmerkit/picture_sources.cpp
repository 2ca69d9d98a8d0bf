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

// What a folder entry that is no regular file is, for the message that
// says it was passed over; `failure` is what looking through it gave.
std::string NotAFile(const fs::file_status& status, const std::error_code& failure, bool link) {
  if (failure == std::errc::too_many_symbolic_link_levels) return "a link loop";
  if (failure || !fs::exists(status)) return "a link to nothing";
  std::string kind;
  switch (status.type()) {
    case fs::file_type::directory:
      kind = "a folder, not followed";
      break;
    case fs::file_type::fifo:
      kind = "a FIFO";
      break;
    case fs::file_type::socket:
      kind = "a socket";
      break;
    case fs::file_type::block:
    case fs::file_type::character:
      kind = "a device";
      break;
    default:
      kind = "no regular file";
      break;
  }
  return link ? "a link to " + kind : kind;
}

bool Hidden(const fs::path& path) { return path.filename().string().rfind('.', 0) == 0; }

// The picture files of `folder`, and with `recursive` of the folders below
// it, in the byte order of their paths relative to `folder`. Hidden files
// and folders are left out; a link to a folder is not followed, so no
// folder is visited twice and a link to a parent makes no loop.
bool AddFolder(const fs::path& folder, bool recursive, PictureSources* sources, std::string* error) {
  std::error_code failure;
  std::vector<std::pair<std::string, fs::path>> found, skipped;  // relative path, path
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> passedOver;
  auto take = [&](const fs::directory_entry& entry) {
    std::error_code looked;
    fs::file_status status = entry.status(looked);  // through a link
    std::string relative = entry.path().lexically_relative(folder).generic_string();
    if (fs::is_regular_file(status)) {
      (LooksLikePicture(entry.path()) ? found : skipped).emplace_back(relative, entry.path());
      return;
    }
    std::error_code ignored;
    bool link = entry.is_symlink(ignored);
    if (fs::is_directory(status) && !link) return;  // searched in its turn, or not asked for
    passedOver.push_back({relative, {entry.path().string(), NotAFile(status, looked, link)}});
  };
  if (recursive) {
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::none, failure), end;
         !failure && it != end; it.increment(failure)) {
      std::error_code ignored;
      if (Hidden(it->path())) {
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) it.disable_recursion_pending();
        continue;
      }
      take(*it);
    }
  } else {
    for (fs::directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure))
      if (!Hidden(it->path())) take(*it);
  }
  if (failure) return *error = folder.string() + ": " + failure.message(), false;
  // Byte order of the relative path: "a-b.jpg" before "a/b.jpg", whatever
  // the path type's own order of components says.
  std::sort(found.begin(), found.end());
  std::sort(skipped.begin(), skipped.end());
  for (const auto& picture : found) sources->pictures.push_back(picture.second.string());
  for (const auto& other : skipped) sources->skipped.push_back(other.second.string());
  std::sort(passedOver.begin(), passedOver.end());
  for (const auto& other : passedOver) sources->passedOver.push_back(other.second);
  return true;
}

}  // namespace

bool AddPicturePath(const std::string& path, PictureSources* sources, std::string* error) {
  std::error_code failure;
  if (fs::is_directory(path, failure)) return AddFolder(path, sources->recursive, sources, error);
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
