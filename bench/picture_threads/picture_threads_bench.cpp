// The pictures of a real package (say six wallpapers packed with glimmerkit
// pack) three ways, in the same run, each the best of a few alternating
// rounds:
// - a plain decode: each JPEG decoded to memory at full size by
//   libjpeg-turbo alone, one after another, on one thread (the reference),
//   and the same at the reduced scale the saver decodes at;
// - the package path one picture after another (convert to one temporary
//   BMP file, read it back), as the loading did on one thread;
// - the package path as the saver loads now (LoadPackagePicturesForWidth:
//   several workers, a temporary file each);
// and the first frame: the real scene window created on a headless screen
// of 1920 x 1080 (or the size given) until its first paint is done
// (pictures, GL context, textures, solid list, one frame). Reported: wall
// and CPU seconds, the loading's speed-up, and the first frame against the
// plain decode (aim: at most 1.2). A busy machine stretches every wall
// time by its wait for a core; so the figures for idle cores are worked
// out from CPU times: each picture's on the thread converting it, the
// workers' share as they take pictures in turn, and the window thread's own.
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "../bench_clock.h"
#include "package/content_package.h"
#include "package/jpeg_to_bmp.h"
#include "package/package_layout.h"
#include "package/picture_limits.h"
#include "package/picture_loading.h"
#include "platform/paths.h"
#include "scene/scene_window.h"
#include "scene/textures.h"
#include "tools/glimmerkit/saver_folder.h"
#include "win32.h"

namespace {

constexpr int kRounds = 3;

struct Cost {
  double wall = 1e9, cpu = 1e9;
  void Keep(double w, double c) {
    wall = std::min(wall, w);
    cpu = std::min(cpu, c);
  }
};

template <typename Work>
void Measure(Cost& cost, Work work) {
  double wall = bench::WallSeconds(), cpu = bench::ProcessCpuSeconds();
  work();
  cost.Keep(bench::WallSeconds() - wall, bench::ProcessCpuSeconds() - cpu);
}

struct Package {
  std::string hostPath, windowsPath;
  signed char imageCount = 0;
  LONG descriptionEnd = 0;
  std::vector<DWORD> offsets;  // the directory's nonzero entries, by picture
  std::vector<int> numbers;
};

HFILE OpenPackage(const Package& package, SceneSettings* settings, LONG* descriptionEnd) {
  HFILE file = _lopen(package.windowsPath.c_str(), OF_READ | OF_SHARE_DENY_NONE);
  if (file == HFILE_ERROR) return file;
  *descriptionEnd = ReadSceneHeader(file, settings);
  return file;
}

bool ReadDirectory(Package& package) {
  SceneSettings settings;
  HFILE file = OpenPackage(package, &settings, &package.descriptionEnd);
  if (file == HFILE_ERROR) return false;
  package.imageCount = settings.imageCount;
  for (int i = 0; i < PicturesToLoad(settings.imageCount); ++i) {
    _llseek(file, LONG(DirectoryEntryOffset(uint32_t(package.descriptionEnd), i)), FILE_BEGIN);
    DWORD offset = ReadPackageDword(file);
    if (offset == 0) continue;
    package.offsets.push_back(offset);
    package.numbers.push_back(i);
  }
  _lclose(file);
  return !package.offsets.empty();
}

// The reference: every picture decoded into memory, one after another,
// whole or (with an `edgeLimit`) at the smallest of the decoder's scales
// that keeps each side min(side, edgeLimit) long, as the saver decodes.
void PlainDecode(const Package& package, int edgeLimit = 0) {
  for (DWORD offset : package.offsets) {
    FILE* file = fopen(package.hostPath.c_str(), "rb");
    fseek(file, long(offset), SEEK_SET);
    jpeg_decompress_struct decoder;
    jpeg_error_mgr errors;
    decoder.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&decoder);
    jpeg_stdio_src(&decoder, file);
    jpeg_read_header(&decoder, TRUE);
    if (edgeLimit > 0) {
      JDIMENSION wantWidth = std::min(decoder.image_width, JDIMENSION(edgeLimit));
      JDIMENSION wantHeight = std::min(decoder.image_height, JDIMENSION(edgeLimit));
      decoder.scale_denom = 8;
      for (unsigned n = 1; n <= 8; ++n) {
        decoder.scale_num = n == 7 ? 8 : n;  // the saver passes 7/8 over for full size
        jpeg_calc_output_dimensions(&decoder);
        if (decoder.output_width >= wantWidth && decoder.output_height >= wantHeight) break;
      }
    }
    jpeg_start_decompress(&decoder);
    size_t rowBytes = size_t(decoder.output_width) * decoder.output_components;
    std::vector<uint8_t> image(rowBytes * decoder.output_height);
    while (decoder.output_scanline < decoder.output_height) {
      JSAMPROW row = image.data() + rowBytes * decoder.output_scanline;
      jpeg_read_scanlines(&decoder, &row, 1);
    }
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    fclose(file);
  }
}

// The package path one picture after another through one temporary file;
// `pictureCpu` gets each picture's CPU seconds (conversion and read-back).
int SequentialLoad(const Package& package, int edgeLimit, std::vector<double>& pictureCpu) {
  pictureCpu.clear();
  char folder[MAX_PATH] = {}, temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, folder);
  if (GetTempFileNameA(folder, "SSS", 0, temp) == 0) return 0;
  int loaded = 0;
  uint64_t pixelsLeft = kMaxPackagePixels;
  for (DWORD offset : package.offsets) {
    uint64_t pixels = 0;
    uint64_t limit = std::min(pixelsLeft, kMaxPicturePixels);
    double start = bench::ThreadCpuSeconds();
    bool converted = ConvertJpegToBmpWithin(package.windowsPath.c_str(), temp, offset, edgeLimit, limit, &pixels);
    PackedDib dib = converted ? ReadPackedDib(temp) : nullptr;
    pictureCpu.push_back(bench::ThreadCpuSeconds() - start);
    if (!converted) continue;
    pixelsLeft -= pixels;
    if (dib != nullptr) ++loaded;
    FreePackedDib(dib);
  }
  DeleteFileA(temp);
  return loaded;
}

int ParallelLoad(const Package& package, int edgeLimit, int width) {
  SceneSettings settings;
  LONG descriptionEnd = 0;
  HFILE file = OpenPackage(package, &settings, &descriptionEnd);
  PictureLoading loading;
  LoadPackagePicturesForWidth(loading, width, package.windowsPath.c_str(), file, descriptionEnd, settings.imageCount,
                              edgeLimit);
  int loaded = 0;
  for (PackedDib dib : loading.pictureDib)
    if (dib != nullptr) ++loaded;
  FreeLoadedPictures(loading);
  return loaded;
}

// How long `workers` idle cores would take over pictures of these CPU
// times, each worker taking the next picture as it comes free.
double Makespan(const std::vector<double>& pictureCpu, int workers) {
  std::vector<double> freeAt(size_t(std::max(workers, 1)), 0.0);
  for (double cpu : pictureCpu) *std::min_element(freeAt.begin(), freeAt.end()) += cpu;
  return *std::max_element(freeAt.begin(), freeAt.end());
}

LRESULT CALLBACK StandInSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// The scene window from its creation to its first frame, then gone.
bool FirstFrame(int width, int height) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HWND saver = CreateWindowExA(0, "PictureBenchSaver", "Screen Saver", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                               nullptr, nullptr, instance, nullptr);
  HWND scene = CreateWindowExA(0, kSceneWindowClass, "", WS_CHILD | WS_VISIBLE | WS_DISABLED, 0, 0, width, height,
                               saver, nullptr, instance, nullptr);
  if (scene != nullptr) UpdateWindow(scene);
  DestroyWindow(saver);
  return scene != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  int width = 1920, height = 1080;
  if (argc < 2 || (argc > 2 && (sscanf(argv[2], "%dx%d", &width, &height) != 2 || width < 64 || height < 64 ||
                                width > 8192 || height > 8192))) {
    fprintf(stderr, "usage: bench_picture_threads PACKAGE.DAT [WIDTHxHEIGHT]\n");
    return 2;
  }
  char pattern[] = "/tmp/glimmer-picture-bench-XXXXXX";
  std::string root = mkdtemp(pattern);
  char screen[32];
  snprintf(screen, sizeof screen, "%dx%d", width, height);
  setenv("GLIMMER_BACKEND", "headless", 1);
  setenv("GLIMMER_SCREEN", screen, 1);
  setenv("GLIMMER_WINDOWS_DIR", root.c_str(), 1);
  setenv("GLIMMER_REGISTRY", (root + "/user.reg").c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("XDG_RUNTIME_DIR", root.c_str(), 1);

  // The saver finds its package by its own name, in the data folder.
  Package package;
  std::error_code failed;
  package.hostPath = PrepareThisSaverPackagePath(root).string();
  std::filesystem::copy_file(argv[1], package.hostPath, failed);
  package.windowsPath = platform::ToWindowsPath(package.hostPath);
  if (failed || !ReadDirectory(package)) {
    fprintf(stderr, "bench_picture_threads: %s is no package with pictures\n", argv[1]);
    return 1;
  }
  WNDCLASSA saverClass{};
  saverClass.lpfnWndProc = StandInSaverProc;
  saverClass.hInstance = GetModuleHandleA(nullptr);
  saverClass.lpszClassName = "PictureBenchSaver";
  RegisterClassA(&saverClass);
  RegisterSceneWindowClass(GetModuleHandleA(nullptr));

  int edgeLimit = TextureEdgeLimit(nullptr);  // the screen's, as the full-screen scene window's
  Cost plain, scaled, sequential, parallel, first, windowThread;
  std::vector<double> pictureCpu, bestPictureCpu;
  int expected = int(package.offsets.size());
  bool same = true;
  for (int round = 0; round < kRounds; ++round) {
    Measure(plain, [&] { PlainDecode(package); });
    Measure(scaled, [&] { PlainDecode(package, edgeLimit); });
    int one = 0, many = 0;
    Measure(sequential, [&] { one = SequentialLoad(package, edgeLimit, pictureCpu); });
    if (bestPictureCpu.empty() || Makespan(pictureCpu, 1) < Makespan(bestPictureCpu, 1)) bestPictureCpu = pictureCpu;
    Measure(parallel, [&] { many = ParallelLoad(package, edgeLimit, width); });
    bool shown = false;
    double threadStart = bench::ThreadCpuSeconds();
    Measure(first, [&] { shown = FirstFrame(width, height); });
    windowThread.Keep(bench::ThreadCpuSeconds() - threadStart, 0);
    same = same && one == expected && many == expected && shown;
  }
  std::filesystem::remove_all(root, failed);
  if (!same) {
    fprintf(stderr, "bench_picture_threads: not every picture loaded, or no scene window\n");
    return 1;
  }
  printf("picture loading of %d pictures (%.1f MB package), texture edge limit %d, %u cores; best of %d rounds\n",
         expected, double(std::filesystem::file_size(argv[1])) / 1e6, edgeLimit, std::thread::hardware_concurrency(),
         kRounds);
  printf("%-50s %8s %8s\n", "", "wall s", "CPU s");
  printf("%-50s %8.3f %8.3f\n", "plain decode, full size, one thread (reference)", plain.wall, plain.cpu);
  printf("%-50s %8.3f %8.3f\n", "plain decode, the saver's scale, one thread", scaled.wall, scaled.cpu);
  printf("%-50s %8.3f %8.3f\n", "package path, one picture after another", sequential.wall, sequential.cpu);
  printf("%-50s %8.3f %8.3f\n", "package path, as the saver loads", parallel.wall, parallel.cpu);
  printf("%-50s %8.3f %8.3f\n", "first frame of the scene window", first.wall, first.cpu);
  printf("loading: sequential / parallel wall %.2f\n", sequential.wall / parallel.wall);
  printf("first frame / plain decode wall %.2f (aim: at most 1.2)\n", first.wall / plain.wall);
  // On a busy machine the wall times mostly measure the wait for a core;
  // the CPU each thread spends does not depend on it.
  int workers = std::min({int(std::thread::hardware_concurrency()), 4, expected});
  double one = Makespan(bestPictureCpu, 1), many = Makespan(bestPictureCpu, workers);
  printf("on idle cores, from each picture's CPU time: loading one after another %.3f s, %d workers %.3f s (%.2f x)\n",
         one, workers, many, one / many);
  printf("first frame: the window thread's own CPU %.3f s; on idle cores at most that plus the workers' %.3f s\n",
         windowThread.wall, many);
  printf("first frame / plain decode on idle cores: at most %.2f (aim: at most 1.2); / at the saver's scale %.2f\n",
         (windowThread.wall + many) / plain.cpu, (windowThread.wall + many) / scaled.cpu);
  return 0;
}
