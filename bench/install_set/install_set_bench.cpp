// Installing a photo set of about 700 MB, then installing it again when
// nothing changed: the peak resident memory of each install against the
// set's size, and the time of the second against the first. Memory should
// stay a small fraction of the set (members are checked and copied a buffer
// at a time), and the second install, which only compares, should not take
// longer than the first, which copies.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "package/package_layout.h"
#include "tools/glimmerkit/jpeg_encoder.h"
#include "tools/glimmerkit/package_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned kWidth = 1600;
constexpr unsigned kHeight = 1200;
constexpr uint64_t kSetBytes = 700ull << 20;

// A picture of noise: nearly nothing to compress, so a few megabytes each.
std::vector<uint8_t> NoisePicture() {
  JpegPicture picture;
  picture.width = kWidth;
  picture.height = kHeight;
  picture.quality = 98;
  picture.samples.resize(size_t(kWidth) * kHeight * 3);
  uint32_t state = 2463534242u;
  for (uint8_t& sample : picture.samples) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    sample = uint8_t(state);
  }
  return EncodeJpeg(picture);
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Measured {
  int status;
  double seconds;
  double peakMegabytes;
};

// Runs glimmerkit install of the set in the folder's own home and data root.
Measured Install(const fs::path& folder) {
  auto start = std::chrono::steady_clock::now();
  pid_t child = fork();
  if (child == 0) {
    setenv("HOME", (folder / "home").c_str(), 1);
    setenv("GLIMMER_WINDOWS_DIR", (folder / "root").c_str(), 1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execl(GLIMMERKIT_PROGRAM, GLIMMERKIT_PROGRAM, "install", "--saver", GLIMMERKIT_PROGRAM,
          (folder / "big.DAT").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), seconds, usage.ru_maxrss / 1024.0};
}

}  // namespace

int main() {
  const char* temporary = getenv("TMPDIR");
  std::string pattern = std::string(temporary != nullptr ? temporary : "/tmp") + "/bench_install_set-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  fs::path folder = pattern;
  fs::create_directories(folder / "home");

  PackageContents contents;
  contents.name = "Big";
  std::vector<uint8_t> picture = NoisePicture();
  contents.pictures.assign(6, picture);
  contents.settings[kImageCountByte] = 6;
  std::vector<uint8_t> member = WritePackage(contents);
  int members = int(kSetBytes / member.size());
  WriteFile(folder / "big.DAT", member);
  fs::create_directories(folder / "big.set");
  for (int number = 2; number <= members; ++number) {
    char name[16];
    snprintf(name, sizeof name, "%03d.DAT", number);
    WriteFile(folder / "big.set" / name, member);
  }
  double setMegabytes = double(member.size()) * members / (1 << 20);

  Measured first = Install(folder);
  Measured again = Install(folder);
  fs::remove_all(folder);
  printf("set: %d packages of %.1f MB, %.0f MB in all\n", members, member.size() / 1048576.0, setMegabytes);
  printf("install:       exit %d, %.2f s, peak %.1f MB resident\n", first.status, first.seconds, first.peakMegabytes);
  printf("install again: exit %d, %.2f s, peak %.1f MB resident\n", again.status, again.seconds, again.peakMegabytes);
  printf("peak / set size: %.3f and %.3f; second / first time: %.2f\n", first.peakMegabytes / setMegabytes,
         again.peakMegabytes / setMegabytes, again.seconds / first.seconds);
  return first.status == 0 && again.status == 0 ? 0 : 1;
}
