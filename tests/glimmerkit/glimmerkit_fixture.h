// The built glimmerkit as a person runs it, in a scratch folder of its own:
// its exit code and what it printed.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/scratch_folder.h"
#include "tools/glimmerkit/jpeg_encoder.h"

namespace glimmerkit_test {

class Glimmerkit : public testing::Test {
 protected:
  void SetUp() override { folder_ = scratch_.Host(); }

  std::string Path(const std::string& name) const { return folder_ + "/" + name; }

  // Runs glimmerkit with `arguments` (already quoted for the shell), for at
  // most 60 s; keeps what it printed and its peak memory. -1 when the limit
  // ended it.
  int Run(const std::string& arguments) {
    test_support::ChildRun run = test_support::RunShell(Command(arguments));
    out_ = run.output;
    err_ = run.errors;
    peakKilobytes_ = run.peakKilobytes;
    return run.timedOut ? -1 : run.exitStatus;
  }

  // The shell command that runs glimmerkit with `arguments` in the
  // environment the test set.
  std::string Command(const std::string& arguments) const {
    return environment_ + "exec '" + GLIMMERKIT_PROGRAM + "' " + arguments;
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static void Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    Write(path, std::string(bytes.begin(), bytes.end()));
  }

  // A small picture of one colour, written to `name`; returns its bytes.
  std::string Picture(const std::string& name, unsigned width, unsigned height, uint8_t shade) {
    JpegPicture picture;
    picture.width = width;
    picture.height = height;
    picture.samples.assign(width * height * 3, shade);
    std::vector<uint8_t> jpeg = EncodeJpeg(picture);
    Write(Path(name), jpeg);
    return std::string(jpeg.begin(), jpeg.end());
  }

  ScratchFolder scratch_;
  std::string folder_;
  std::string environment_;  // "NAME=value " settings put before the program
  std::string out_;
  std::string err_;
  long peakKilobytes_ = 0;  // the last run's largest resident size
};

}  // namespace glimmerkit_test
