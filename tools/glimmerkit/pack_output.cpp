/*
 * Decides, before pack reads any picture, whether the package path and the set folder
 * PhotoSetFolder derives from it may be written. CheckPackOutput refuses a package path equal to
 * its set folder outright. Unless forced, it compares an existing output's device and inode
 * against each given picture and asks PackageFile and InspectPackage whether that output is a
 * package. It also asks ListPhotoSetMembers whether an existing set folder holds only members.
 */
#include "tools/glimmerkit/pack_output.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "tools/glimmerkit/package_file.h"
#include "tools/glimmerkit/package_inspector.h"
#include "tools/glimmerkit/photo_set_files.h"

namespace fs = std::filesystem;

namespace {

// Device and inode both match only for one file, so a picture given by another path or a hard link
// is still caught.
bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Why the existing file at `path` is no package ("" when it is one).
std::string NotAPackage(const std::string& path) {
  PackageFile file;
  std::string error;
  // A file that cannot be opened or is not a regular file counts as no package, with Open's error
  // as the reason.
  if (!file.Open(path, &error)) return error;
  PackageReport report = InspectPackage(file.data(), file.size());
  return report.notAPackage;
}

// Why the existing `folder` is no set folder ("" when it is one): a set
// folder holds its members and nothing else.
std::string NotASetFolder(const fs::path& folder) {
  struct stat info;
  // A folder lstat cannot see (most often an absent one) leaves nothing to lose, so it passes;
  // lstat does not follow links, so a link in the folder's place is refused as no folder.
  if (lstat(folder.c_str(), &info) != 0) return "";
  if (!S_ISDIR(info.st_mode)) return "it is no folder";
  std::vector<fs::path> members;
  std::string error;
  if (!ListPhotoSetMembers(folder, &members, &error)) return error;
  std::error_code failure;
  size_t entries = 0;
  // Counts every entry; any beyond the members listed is something else. For example, 3 members
  // and a stray notes file give 4 entries against 3.
  for (fs::directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure)) ++entries;
  if (failure) return failure.message();
  if (entries != members.size()) return "it holds files that are no members of a set";
  return "";
}

}  // namespace

bool CheckPackOutput(const std::string& output, const std::vector<std::string>& pictures, bool force,
                     std::string* error) {
  fs::path set = PhotoSetFolder(output);
  // When PhotoSetFolder gives back the output path itself, the set would land where the package
  // is; this is refused even with force, and the message suggests the same name with a .DAT
  // extension.
  if (set == fs::path(output))
    return *error = output + ": a package named like its set folder would be replaced by the set; name it " +
                    fs::path(output).replace_extension(".DAT").string(),
           false;
  std::error_code failure;
  if (fs::is_directory(output, failure)) return *error = output + ": is a directory", false;
  const std::string forceHint = " (--force writes over it)";
  struct stat written;
  // A dangling link or nothing at all: nothing is lost.
  if (stat(output.c_str(), &written) == 0 && !force) {
    // A picture named as the output would be overwritten before pack reads it.
    for (const std::string& picture : pictures) {
      struct stat given;
      if (stat(picture.c_str(), &given) == 0 && SameFile(given, written))
        return *error = output + " is one of the pictures given: writing the package would destroy it" + forceHint,
               false;
    }
    std::string why = NotAPackage(output);
    if (!why.empty()) return *error = output + " exists and is not a package (" + why + ")" + forceHint, false;
  }
  if (!force) {
    // The set folder is checked whether or not the package exists, since pack replaces the folder
    // either way.
    std::string why = NotASetFolder(set);
    if (!why.empty())
      return *error = set.string() + " exists and is not a photo set pack made (" + why + "); pack would replace it" +
                      forceHint,
             false;
  }
  return true;
}
