/*
 * Keeps one scratch folder per process: the first FuzzFolder call creates it with mkdtemp, adds
 * runtime and root subfolders, points the layer's environment variables there and registers its
 * removal at exit. WriteFuzzFile puts each input inside it and returns the Windows-style path.
 */
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_folder.h"
#include "platform/paths.h"

namespace {

std::string folder;

void RemoveFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace

const std::string& FuzzFolder() {
  // An empty string means not yet made, so every later call returns the same folder.
  if (folder.empty()) {
    char pattern[] = "/tmp/glimmer-fuzz-XXXXXX";
    folder = mkdtemp(pattern);
    mkdir((folder + "/runtime").c_str(), 0700);
    mkdir((folder + "/root").c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);
    setenv("GLIMMER_WINDOWS_DIR", (folder + "/root").c_str(), 1);
    setenv("GLIMMER_REGISTRY", (folder + "/user.reg").c_str(), 1);
    setenv("GLIMMER_BACKEND", "headless", 1);
    atexit(RemoveFolder);
  }
  return folder;
}

std::string WriteFuzzFile(const char* name, const uint8_t* data, size_t size) {
  std::string path = FuzzFolder() + "/" + name;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) abort();
  if (size > 0 && std::fwrite(data, 1, size, out) != size) abort();
  std::fclose(out);
  return platform::ToWindowsPath(path);
}
