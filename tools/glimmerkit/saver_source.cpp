/*
 * Keeps the record of where an installed saver's photos came from, and packs that folder again
 * from it. WriteSaverSource stores, under a fixed first line, one escaped key-value line each for
 * the folder, the working folder, the folder of links, the engine and each pack option;
 * ReadSaverSource gives them back. CheckPhotoFolder tells whether the folder is still there with
 * something in it. PackPhotoFolder then runs pack inside this process from the recorded working
 * folder. PackingFolder makes a temporary folder and removes it, with all it holds, when the
 * object ends.
 */
#include "tools/glimmerkit/saver_source.h"

#include <dirent.h>
#include <getopt.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "tools/glimmerkit/commands.h"

namespace fs = std::filesystem;

namespace {

// The first line: a file without it is not read as a record.
constexpr const char* kFirstLine = "# Written by glimmerkit install; glimmerkit update packs the folder again.";

// A value on one line: backslashes and line ends escaped.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    // For example, a, backslash, b, line end, c is written as a, two backslashes, b, backslash-n,
    // c, and Unescape turns it back.
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out;
}

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash takes the next character as it is, except n, which becomes a line end. A
    // backslash at the very end is kept.
    if (text[i] == '\\' && i + 1 < text.size()) {
      ++i;
      out += text[i] == 'n' ? '\n' : text[i];
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

bool WriteSaverSource(const fs::path& path, const SaverSource& source, std::string* error) {
  // Any earlier record is overwritten. If the file cannot be opened, the stream fails and the
  // flush below reports it.
  std::ofstream out(path, std::ios::trunc);
  out << kFirstLine << "\n"
      << "folder " << Escape(source.folder.string()) << "\n"
      << "from " << Escape(source.workFolder.string()) << "\n"
      << "bin-dir " << Escape(source.binFolder.string()) << "\n"
      << "saver " << Escape(source.engine.string()) << "\n";
  // One line per option, in order, so ReadSaverSource rebuilds the same list.
  for (const std::string& option : source.packOptions) out << "pack " << Escape(option) << "\n";
  if (!out.flush()) return *error = "cannot write " + path.string(), false;
  return true;
}

bool ReadSaverSource(const fs::path& path, SaverSource* source, std::string* error) {
  std::ifstream in(path);
  std::string line;
  if (!in) return *error = "cannot read " + path.string(), false;
  if (!std::getline(in, line) || line != kFirstLine) return *error = path.string() + " is not glimmerkit's", false;
  *source = SaverSource();
  while (std::getline(in, line)) {
    // The key runs to the first space, so a line with no space is a key with an empty value.
    // Unknown keys are ignored, and for each single-valued key the last line wins.
    size_t space = line.find(' ');
    std::string key = line.substr(0, space);
    std::string value = space == std::string::npos ? "" : Unescape(line.substr(space + 1));
    if (key == "folder") source->folder = value;
    else if (key == "from") source->workFolder = value;
    else if (key == "bin-dir") source->binFolder = value;
    else if (key == "saver") source->engine = value;
    else if (key == "pack") source->packOptions.push_back(value);
  }
  // Only folder is required; the other fields may be empty.
  if (source->folder.empty()) return *error = path.string() + " names no folder", false;
  return true;
}

bool CheckPhotoFolder(const fs::path& folder, std::string* error) {
  std::error_code failure;
  fs::file_status status = fs::status(folder, failure);
  // A path whose status cannot be read is reported as gone too, since its type then counts as not
  // existing.
  if (!fs::exists(status)) return *error = "the photos' folder " + folder.string() + " is gone", false;
  if (!fs::is_directory(status)) return *error = "the photos' folder " + folder.string() + " is not a folder", false;
  DIR* listing = opendir(folder.c_str());
  if (listing == nullptr)
    return *error = "cannot read the photos' folder " + folder.string() + ": " + strerror(errno), false;
  bool empty = true;
  // Any entry besides . and .. counts, hidden files included.
  while (dirent* entry = readdir(listing))
    if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) empty = false;
  closedir(listing);
  if (empty) return *error = "the photos' folder " + folder.string() + " is empty", false;
  return true;
}

int PackPhotoFolder(const SaverSource& source, const fs::path& output) {
  // The -- before the folder keeps a folder name starting with '-' from being read as an option.
  std::vector<std::string> words = {"pack"};
  words.insert(words.end(), source.packOptions.begin(), source.packOptions.end());
  // Given last, so that they win over whatever the options said.
  for (const std::string& word : {std::string("--output"), output.string(), std::string("--"), source.folder.string()})
    words.push_back(word);
  std::vector<char*> argv;
  // argv points into words, which must not change size until pack has run.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Options name files relative to where install ran.
  std::error_code failure;
  fs::path here = fs::current_path(failure);
  // When no working folder was recorded or chdir fails, pack runs from the current folder.
  bool moved = !source.workFolder.empty() && chdir(source.workFolder.c_str()) == 0;
  // getopt keeps how it orders arguments from its first scan in this
  // process; a scan from scratch lets pack's own order hold.
  optind = 0;
  char* nothing[] = {argv[0], nullptr};
  // With optind 0, this one-word call makes getopt start afresh and leaves optind at 1, where
  // pack's own scan begins.
  getopt(1, nothing, "-");
  int code = RunPackCommand(int(words.size()), argv.data());
  // Failing to return to the first folder turns a successful pack into exit code 1, since relative
  // paths used afterwards would point elsewhere.
  if (moved && !here.empty() && chdir(here.c_str()) != 0) code = code == 0 ? 1 : code;
  return code;
}

PackingFolder::~PackingFolder() {
  std::error_code ignored;
  // path_ is set only by a successful Make, so only a folder made here is removed, with everything
  // in it.
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

bool PackingFolder::Make(std::string* error) {
  std::error_code failure;
  // mkdtemp fills in the XXXXXX in place, so on success name is the made folder's path.
  std::string name = (fs::temp_directory_path(failure) / "glimmerkit-pack-XXXXXX").string();
  if (failure || mkdtemp(name.data()) == nullptr)
    return *error = "cannot make a folder to pack in: " + std::string(strerror(errno)), false;
  path_ = name;
  return true;
}
