// Where an installed saver's photos came from: the folder install packed,
// and pack's options as they were given, kept in a small text file in the
// saver's folder beside its package. `glimmerkit update` packs the folder
// again with the same options, so an option pack learns is remembered
// without this file knowing it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The record's file name in the saver's folder.
constexpr const char* kSaverSourceFile = "photos-from.txt";

struct SaverSource {
  std::filesystem::path folder;       // absolute
  std::filesystem::path workFolder;   // where relative paths among the options start
  std::filesystem::path binFolder;    // where the saver's link is
  std::filesystem::path engine;       // what the link points to
  std::vector<std::string> packOptions;
};

// Writes `source` to `path` (a new file). False with `error`.
bool WriteSaverSource(const std::filesystem::path& path, const SaverSource& source, std::string* error);
// Reads the record at `path`; false with `error` when it is missing or not
// one of ours.
bool ReadSaverSource(const std::filesystem::path& path, SaverSource* source, std::string* error);

// Whether the photos' folder can be packed: there, a folder, readable, not
// empty. False with `error` naming it.
bool CheckPhotoFolder(const std::filesystem::path& folder, std::string* error);

// Packs the record's folder with its options into `output` (and the photo
// set beside it) in this process, as `glimmerkit pack` would; pack says
// what went wrong. Pack's exit code.
int PackPhotoFolder(const SaverSource& source, const std::filesystem::path& output);

// A private folder for a package packed before it is installed; removed with
// what it holds when this goes.
class PackingFolder {
 public:
  PackingFolder() = default;
  PackingFolder(const PackingFolder&) = delete;
  PackingFolder& operator=(const PackingFolder&) = delete;
  ~PackingFolder();
  bool Make(std::string* error);
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};
