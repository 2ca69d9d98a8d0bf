// Where pack takes its pictures from: files named on the command line,
// folders (their picture files by name: .jpg, .png, .webp, .heic, .tif,
// .gif and the like, in the folders below too unless told otherwise, in the
// byte order of their paths relative to the folder named; hidden files and
// folders left out, links to folders not followed), and lists (text files with one picture
// path a line).
#pragma once

#include <string>
#include <utility>
#include <vector>

struct PictureSources {
  std::vector<std::string> pictures;
  std::vector<std::string> skipped;  // files in a folder that are no picture by name
  // What a folder holds that is no file to read, with why: a FIFO, a
  // device, a link to nothing, a link loop, a link to a folder.
  std::vector<std::pair<std::string, std::string>> passedOver;
  bool recursive = true;             // folders: the folders below them too
};

// Adds a file, or the picture files of a folder. False with `error` when the
// path cannot be read.
bool AddPicturePath(const std::string& path, PictureSources* sources, std::string* error);

// Adds the pictures a list names: one path a line, relative paths taken
// from the list's folder, blank lines and lines starting with '#' skipped;
// "-" reads the list from standard input (paths relative to the current
// folder).
bool AddPictureList(const std::string& list, PictureSources* sources, std::string* error);
