#include "tools/glimmerkit/photo_set_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "tools/glimmerkit/file_bytes.h"

namespace fs = std::filesystem;

namespace {

// The number of a member's file name, 0 for any other name.
int MemberNumber(const std::string& name) {
  if (name.size() != 7 || name.compare(3, 4, ".DAT") != 0) return 0;
  for (int i = 0; i < 3; ++i)
    if (name[i] < '0' || name[i] > '9') return 0;
  int number = std::stoi(name.substr(0, 3));
  return number >= 2 ? number : 0;
}

// A hidden name beside `folder` for a folder of this run.
bool MakeHiddenFolder(const fs::path& folder, const char* purpose, fs::path* made, std::string* error) {
  fs::path parent = folder.parent_path();
  std::string name = (parent.empty() ? fs::path(".") : parent) / ("." + folder.filename().string() + purpose);
  name += "-XXXXXX";
  if (mkdtemp(name.data()) == nullptr)
    return *error = "cannot write in " + parent.string() + ": " + strerror(errno), false;
  *made = name;
  return true;
}

}  // namespace

fs::path PhotoSetFolder(const fs::path& package) { return fs::path(package).replace_extension(".set"); }

std::string PhotoSetMemberName(int number) {
  char name[16];
  snprintf(name, sizeof name, "%03d.DAT", number);
  return name;
}

bool ListPhotoSetMembers(const fs::path& folder, std::vector<fs::path>* members, std::string* error) {
  members->clear();
  std::error_code failure;
  fs::file_status status = fs::symlink_status(folder, failure);
  if (!fs::is_directory(status)) return true;
  std::vector<std::pair<int, fs::path>> found;
  for (fs::directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure)) {
    std::error_code ignored;
    int number = MemberNumber(it->path().filename().string());
    if (number != 0 && it->is_regular_file(ignored) && !it->is_symlink(ignored)) found.emplace_back(number, it->path());
  }
  if (failure) return *error = folder.string() + ": " + failure.message(), false;
  std::sort(found.begin(), found.end());
  for (auto& member : found) members->push_back(std::move(member.second));
  return true;
}

PhotoSetWriter::~PhotoSetWriter() {
  std::error_code ignored;
  if (!stage_.empty()) fs::remove_all(stage_, ignored);
}

bool PhotoSetWriter::Add(const std::vector<uint8_t>& package, std::string* error) {
  if (written_ + 2 > kLastPhotoSetMember)
    return *error = "a set holds at most " + std::to_string(kLastPhotoSetMember) + " packages", false;
  if (stage_.empty()) {
    if (!MakeHiddenFolder(folder_, ".pack", &stage_, error)) return false;
    mode_t mask = umask(0);  // the set gets the mode a plain mkdir would give it
    umask(mask);
    chmod(stage_.c_str(), 0777 & ~mask);
  }
  ++written_;
  return WriteFileBytes((stage_ / PhotoSetMemberName(written_ + 1)).string(), package, error);
}

bool PhotoSetWriter::Commit(std::string* error) {
  std::error_code failure;
  bool there = fs::exists(fs::symlink_status(folder_, failure));
  if (written_ == 0) {
    if (!there) return true;
    // Out of the way in one step, then removed: the engine never sees half
    // a set.
    fs::path aside;
    if (!MakeHiddenFolder(folder_, ".old", &aside, error)) return false;
    if (rename(folder_.c_str(), (aside / "set").c_str()) != 0)
      return *error = "cannot remove " + folder_.string() + ": " + strerror(errno), false;
    fs::remove_all(aside, failure);
    return true;
  }
  if (there && fs::is_directory(fs::symlink_status(folder_, failure))) {
    // Swapped in one step; the staging folder then holds the old set.
    if (renameat2(AT_FDCWD, stage_.c_str(), AT_FDCWD, folder_.c_str(), RENAME_EXCHANGE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS)
      return *error = "cannot replace " + folder_.string() + ": " + strerror(errno), false;
    // A file system that cannot swap: the old set aside first, then the new
    // one in its place, the old one back when that fails.
    fs::path aside;
    if (!MakeHiddenFolder(folder_, ".old", &aside, error)) return false;
    fs::path old = aside / "set";
    if (rename(folder_.c_str(), old.c_str()) != 0) {
      fs::remove_all(aside, failure);
      return *error = "cannot replace " + folder_.string() + ": " + strerror(errno), false;
    }
    if (rename(stage_.c_str(), folder_.c_str()) != 0) {
      int saved = errno;
      rename(old.c_str(), folder_.c_str());
      fs::remove_all(aside, failure);
      return *error = "cannot make " + folder_.string() + ": " + strerror(saved), false;
    }
    stage_.clear();
    fs::remove_all(aside, failure);
  } else {
    if (there) fs::remove(folder_, failure);  // a file or a link where the set goes
    if (rename(stage_.c_str(), folder_.c_str()) != 0)
      return *error = "cannot make " + folder_.string() + ": " + strerror(errno), false;
    stage_.clear();
  }
  return true;
}
