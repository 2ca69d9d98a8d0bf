// glimmerkit snapshot: runs the saver on a package, full-screen on the
// headless screen under the virtual clock, and writes the whole saver screen
// (the scene and the banner) to a PNG file at a given saver time.
// glimmerkit show: the same saver, live, on the display, ended as a saver
// is: by a key, a mouse button or a mouse move.
//
// Both run the saver's own host, the one the saver executable runs, under
// this program's name: the package is copied into a private data root where
// the locator looks first for a saver of that name. For show, the songs
// lying beside the package are linked beside the copy, so they play as in
// the saver; a snapshot is silent.
#include <fcntl.h>
#include <getopt.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <stdlib.h>
#include <unistd.h>
#include <strings.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/snapshot.h"
#include "host/saver_host.h"
#include "host/saver_screen.h"
#include "platform/scheduler.h"
#include "platform/testing.h"
#include "tools/glimmerkit/commands.h"
#include "tools/glimmerkit/package_file.h"
#include "tools/glimmerkit/saver_folder.h"
#include "tools/glimmerkit/shown_text.h"
#include "win32.h"

namespace {

constexpr int kLargestScreen = 16384;
// Virtual time when a snapshot's saver starts: the tick count seeds the
// scene's tilt, so a fixed start gives the same picture every time.
constexpr uint64_t kSnapshotStart = 1000;

void PrintSnapshotHelp() {
  printf(
      "usage: glimmerkit snapshot PACKAGE -o FILE.png [--size WxH] [--at MILLISECONDS]\n"
      "\n"
      "Runs the saver on the package without a display and writes what its\n"
      "screen shows (the scene and the banner) to a PNG file.\n"
      "\n"
      "  -o, --output FILE   the PNG file to write\n"
      "      --size WxH      the screen size (default 1024x768)\n"
      "      --at MS         the saver time of the picture, in milliseconds since\n"
      "                      the saver started (default 0: the first frame)\n"
      "  -h, --help          this text\n"
      "      --version       the version\n");
}

void PrintShowHelp() {
  printf(
      "usage: glimmerkit show PACKAGE [--for MILLISECONDS]\n"
      "\n"
      "Runs the saver on the package on the display, full screen, until a key,\n"
      "a mouse button or a mouse move ends it, as it ends the saver.\n"
      "\n"
      "      --for MS        end by itself after this many milliseconds\n"
      "  -h, --help          this text\n"
      "      --version       the version\n");
}

bool ParseSize(const char* text, int* width, int* height) {
  char* end = nullptr;
  errno = 0;
  long w = strtol(text, &end, 10);
  if (errno != 0 || end == text || (*end != 'x' && *end != 'X')) return false;
  const char* rest = end + 1;
  long h = strtol(rest, &end, 10);
  if (errno != 0 || end == rest || *end != '\0') return false;
  if (w < 1 || h < 1 || w > kLargestScreen || h > kLargestScreen) return false;
  *width = int(w);
  *height = int(h);
  return true;
}

// Milliseconds, 0 to a day (more than anyone waits for a picture).
bool ParseTime(const char* text, unsigned long* ms) {
  char* end = nullptr;
  errno = 0;
  unsigned long long value = strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || text[0] == '-' || value > 86400000ull) return false;
  *ms = (unsigned long)value;
  return true;
}

// Whether `path` can be made or replaced: its folder is there and
// writable, and it is no folder itself; `why` says what stands in the way.
bool CanWriteFile(const std::string& path, std::string* why) {
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) folder = ".";
  struct stat info;
  if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return *why = "it is a folder", false;
  if (stat(folder.c_str(), &info) != 0) return *why = folder.string() + ": " + strerror(errno), false;
  if (!S_ISDIR(info.st_mode)) return *why = folder.string() + " is not a folder", false;
  if (access(folder.c_str(), W_OK) != 0) return *why = folder.string() + ": " + strerror(errno), false;
  return true;
}

// A private data root (mkdtemp makes it 0700) holding a copy of the package
// where the locator looks first; gone again with the object.
class DataRoot {
 public:
  bool Make(const char* command, const std::string& package, bool withSongs) {
    // What info would say, and no scene for a file that is no package.
    PackageFile file;
    PackageReport report;
    if (!OpenAndCheckPackage(command, package, &file, &report)) return false;
    std::error_code error;
    std::string pattern = (std::filesystem::temp_directory_path(error) / "glimmerkit-scene-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      CommandError(command, "cannot make a temporary folder");
      return false;
    }
    root_ = pattern;
    std::filesystem::path installed = PrepareThisSaverPackagePath(root_);
    std::filesystem::copy_file(package, installed, error);
    if (error) {
      CommandError(command, "cannot copy " + package + ": " + error.message());
      return false;
    }
    if (withSongs) LinkSongs(std::filesystem::path(package).parent_path(), installed.parent_path());
    setenv("GLIMMER_WINDOWS_DIR", root_.c_str(), 1);
    setenv("GLIMMER_REGISTRY", (root_ / "user.reg").c_str(), 1);
    return true;
  }
  // Song files are "juk" and up to five more characters, any extension.
  static void LinkSongs(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(from.empty() ? "." : from, error)) {
      std::string name = entry.path().filename().string();
      std::string stem = name.substr(0, name.find('.'));
      if (stem.size() < 3 || stem.size() > 8 || strncasecmp(stem.c_str(), "juk", 3) != 0) continue;
      std::filesystem::create_symlink(std::filesystem::absolute(entry.path(), error), to / name, error);
    }
  }

  const std::filesystem::path& path() const { return root_; }

  // A snapshot or a show ended by a signal (Ctrl-C, a logout, a kill)
  // would leave the folder behind, with its copy of the package and whatever
  // the scene has made in it since: the handler removes the whole folder
  // with the plain calls a signal handler may make, then lets the signal
  // take its course.
  void RemoveOnSignal() {
    snprintf(doomed, sizeof doomed, "%s", root_.c_str());
    struct sigaction action {};
    action.sa_handler = RemoveAndRaise;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
  }

  ~DataRoot() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }

 private:
  static char doomed[4096];
  // What getdents64 gives, one entry after another.
  struct linux_dirent64 {
    uint64_t d_ino;
    int64_t d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[];
  };

  // Removes everything in the open folder `folder`, `depth` levels deep at
  // most (the root holds vantrel/ssavers/NAME/NAME.DAT and the temporary
  // folder), using only system calls.
  static void EmptyFolder(int folder, int depth) {
    alignas(8) char entries[4096];
    long got;
    while ((got = syscall(SYS_getdents64, folder, entries, sizeof entries)) > 0) {
      for (long at = 0; at < got;) {
        const auto* entry = reinterpret_cast<const linux_dirent64*>(entries + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
        if (unlinkat(folder, name, 0) == 0 || depth == 0) continue;
        int inner = openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (inner < 0) continue;
        EmptyFolder(inner, depth - 1);
        close(inner);
        unlinkat(folder, name, AT_REMOVEDIR);
      }
    }
  }

  static void RemoveAndRaise(int signal) {
    int folder = open(doomed, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
      EmptyFolder(folder, 6);
      close(folder);
      rmdir(doomed);
    }
    ::signal(signal, SIG_DFL);
    raise(signal);
  }

  std::filesystem::path root_;
};

char DataRoot::doomed[4096];

// The saver as its own executable runs it in full-screen mode: the entry
// with the mode letter S, the saver window over the display, the scene and
// the banner in it. The mode's result: 0 once the saver has run.
int RunTheSaver() {
  char mode[] = "S";
  return RunSaverMode(GetModuleHandleA(nullptr), mode);
}

// The tool, not input, ends the saver: no close rule is asked.
void EndTheSaver() {
  if (IsWindow(saverHost.saverWindow)) DestroyWindow(saverHost.saverWindow);
}

struct SnapshotPlan {
  std::string path;
  bool taken = false;
  bool written = false;
  bool scene = false;  // the scene window stood on the saver screen
  int writeError = 0;  // errno of a write that failed
};
SnapshotPlan* thePlan = nullptr;

VOID CALLBACK TakeSnapshot(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  thePlan->taken = true;
  const SaverScreens* record = SaverScreensOf(saverHost.saverWindow);
  thePlan->scene = record != nullptr && record->screens.front().sceneWindow != nullptr;
  errno = 0;
  thePlan->written = platform::WriteSnapshotPng(thePlan->path.c_str(), nullptr);
  if (!thePlan->written) thePlan->writeError = errno;
  EndTheSaver();
}

VOID CALLBACK EndShow(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  EndTheSaver();
}

}  // namespace

int RunSnapshotCommand(int argc, char** argv) {
  const char* kName = "snapshot";
  static const option kOptions[] = {{"output", required_argument, nullptr, 'o'},
                                    {"size", required_argument, nullptr, 's'},
                                    {"at", required_argument, nullptr, 'a'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {nullptr, 0, nullptr, 0}};
  std::string output;
  int width = 1024, height = 768;
  unsigned long at = 0;
  optind = 1;
  opterr = 0;
  int c;
  while ((c = getopt_long(argc, argv, "o:h", kOptions, nullptr)) != -1) {
    switch (c) {
      case 'o':
        output = optarg;
        break;
      case 's':
        if (!ParseSize(optarg, &width, &height))
          return CommandError(kName, std::string("--size wants WxH, each 1 to 16384: ") + optarg, 2);
        break;
      case 'a':
        if (!ParseTime(optarg, &at))
          return CommandError(kName, std::string("--at wants milliseconds, 0 to 86400000: ") + optarg, 2);
        break;
      case 'h':
        PrintSnapshotHelp();
        return 0;
      default:
        return CommandError(kName, std::string("unknown option or missing value: ") + argv[optind - 1] +
                                       " (see glimmerkit snapshot --help)", 2);
    }
  }
  if (optind + 1 != argc) return CommandError(kName, "give one PACKAGE (see glimmerkit snapshot --help)", 2);
  if (output.empty()) return CommandError(kName, "give the PNG file to write with -o", 2);
  // A file that cannot be written is told before the saver runs.
  std::string why;
  if (!CanWriteFile(output, &why)) return CommandError(kName, "cannot write " + output + ": " + why);

  DataRoot root;
  if (!root.Make(kName, argv[optind], false)) return 1;
  root.RemoveOnSignal();
  char screen[32];
  snprintf(screen, sizeof screen, "%dx%d", width, height);
  setenv("GLIMMER_BACKEND", "headless", 1);
  setenv("GLIMMER_SCREEN", screen, 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The temporary folder inside the private root: the scene loads pictures
  // through one fixed temporary file name, which snapshots made side by side
  // would otherwise share. (Not for show: the display and the sound server
  // live in the real runtime folder.)
  setenv("XDG_RUNTIME_DIR", root.path().c_str(), 1);
  platform::ClockUseVirtual(kSnapshotStart);

  SnapshotPlan plan;
  plan.path = output;
  thePlan = &plan;
  // Set once the saver's loop runs: the scene's and the banner's timers
  // exist by then, so a tick that falls due with the picture is drawn first.
  platform::ScheduleEvent(kSnapshotStart, [at] { SetTimer(nullptr, 0, UINT(at), TakeSnapshot); });
  RunTheSaver();
  thePlan = nullptr;
  if (!plan.taken) return CommandError(kName, "the saver did not start with this package");
  if (!plan.written)
    return CommandError(kName, "cannot write " + output + ": " +
                                   (plan.writeError != 0 ? strerror(plan.writeError) : "the PNG encoder failed"));
  if (!plan.scene) return CommandError(kName, "the scene could not be built from the package");
  std::error_code failure;
  uintmax_t size = std::filesystem::file_size(output, failure);
  printf("glimmerkit snapshot: wrote %s (%dx%d, %ju bytes)\n", Shown(output).c_str(), width, height,
         failure ? uintmax_t(0) : size);
  return 0;
}

int RunShowCommand(int argc, char** argv) {
  const char* kName = "show";
  static const option kOptions[] = {{"for", required_argument, nullptr, 'f'},
                                    {"help", no_argument, nullptr, 'h'},
                                    {nullptr, 0, nullptr, 0}};
  unsigned long lasting = 0;
  optind = 1;
  opterr = 0;
  int c;
  while ((c = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1) {
    switch (c) {
      case 'f':
        if (!ParseTime(optarg, &lasting) || lasting == 0)
          return CommandError(kName, std::string("--for wants milliseconds, 1 to 86400000: ") + optarg, 2);
        break;
      case 'h':
        PrintShowHelp();
        return 0;
      default:
        return CommandError(kName, std::string("unknown option or missing value: ") + argv[optind - 1] +
                                       " (see glimmerkit show --help)", 2);
    }
  }
  if (optind + 1 != argc) return CommandError(kName, "give one PACKAGE (see glimmerkit show --help)", 2);

  // Without a display the scene would run unseen on the memory screen.
  if (getenv("GLIMMER_BACKEND") == nullptr && strcmp(platform::BackendName(), "headless") == 0)
    return CommandError(kName, "no display to show the scene on (DISPLAY and WAYLAND_DISPLAY reach none)");
  DataRoot root;
  if (!root.Make(kName, argv[optind], true)) return 1;
  root.RemoveOnSignal();
  if (lasting > 0) SetTimer(nullptr, 0, UINT(lasting), EndShow);
  int result = RunTheSaver();
  if (result == 0 && saverHost.saverWindow == nullptr)
    return CommandError(kName, "a saver is showing already; it has been brought to the front");
  if (result != 0) return CommandError(kName, "the saver did not start with this package");
  return 0;
}
