// glimmerkit update: packs the folder a saver was installed from again,
// with the options it was packed with, and replaces the saver with the
// result in one step, as install does: a running saver keeps the files it
// has open, and a failure leaves the saver as it was.
#include <getopt.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tools/glimmerkit/commands.h"
#include "tools/glimmerkit/saver_install.h"
#include "tools/glimmerkit/saver_installation.h"
#include "tools/glimmerkit/saver_source.h"
#include "tools/glimmerkit/saver_update.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "update";

void PrintHelp() {
  printf(
      "usage: glimmerkit update NAME\n"
      "\n"
      "Packs the folder of photos the saver NAME was installed from again (glimmerkit\n"
      "install FOLDER), with the pack options it was installed with, and replaces\n"
      "the saver's package and photo set with the result in one step; its songs,\n"
      "link and choices stay. A saver that is running goes on with what it shows.\n"
      "When the folder is gone, empty or cannot be read, the saver stays as it was.\n"
      "\n"
      "  -h, --help          this text\n"
      "      --version       the version\n");
}

const option kOptions[] = {{"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};

// Pack's options an unattended update adds to those remembered: nobody is
// there to take a damaged photo out, so it should not stop the pack.
std::vector<std::string> WatcherPackOptions() { return {"--skip-damaged"}; }

bool IsExecutable(const fs::path& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

int UpdateSaver(const std::string& name, UpdateBy by) {
  std::string error;
  fs::path folder = InstalledSaversFolder() / name;
  std::error_code failure;
  if (!fs::is_regular_file(folder / (name + ".DAT"), failure))
    return CommandError(kName, "no saver named " + name + " is installed (glimmerkit list shows them)");
  fs::path record = folder / kSaverSourceFile;
  if (!fs::exists(fs::symlink_status(record, failure)))
    return CommandError(kName, name + " was not installed from a folder of photos (glimmerkit install FOLDER "
                                      "installs one that update packs again)");
  SaverSource source;
  if (!ReadSaverSource(record, &source, &error)) return CommandError(kName, error);
  if (!CheckPhotoFolder(source.folder, &error)) return CommandError(kName, error + "; " + name + " left as it was");
  if (by == UpdateBy::kWatcher)
    for (const std::string& option : WatcherPackOptions()) source.packOptions.push_back(option);

  InstallRequest request;
  request.command = kName;
  request.name = name;
  request.updating = true;
  request.binFolder = source.binFolder.empty() ? DefaultProgramsFolder() : source.binFolder;
  request.engine = IsExecutable(source.engine) ? source.engine : FindSaverEngine("", &error);
  if (request.engine.empty()) return CommandError(kName, error);
  // The songs stay, under the names they have.
  for (fs::directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure)) {
    std::string file = it->path().filename().string();
    if (file.size() > 3 && file.compare(0, 3, "juk") == 0 && it->is_regular_file()) request.songs.push_back(it->path());
  }
  std::sort(request.songs.begin(), request.songs.end());

  PackingFolder packing;
  if (!packing.Make(&error)) return CommandError(kName, error);
  request.package = packing.path() / (name + ".DAT");
  request.sourceRecord = packing.path() / kSaverSourceFile;
  // What is recorded is what install was given, never what the watcher adds.
  SaverSource kept;
  std::string ignored;
  ReadSaverSource(record, &kept, &ignored);
  if (!WriteSaverSource(request.sourceRecord, kept, &error)) return CommandError(kName, error);
  if (int code = PackPhotoFolder(source, request.package))
    return CommandError(kName, "the photos of " + source.folder.string() + " could not be packed; " + name +
                                   " left as it was",
                        code);
  return InstallSaver(request);
}

int RunUpdateCommand(int argc, char** argv) {
  optind = 1;
  opterr = 0;
  int option;
  while ((option = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1) {
    if (option == 'h') return PrintHelp(), 0;
    return CommandError(kName, std::string("unknown option or missing value: ") + argv[optind - 1] +
                                   " (see glimmerkit update --help)", 2);
  }
  if (argc - optind != 1) return CommandError(kName, "give one saver's name (see glimmerkit update --help)", 2);
  std::string name = argv[optind], error;
  if (!IsSafeSaverName(name, &error)) return CommandError(kName, error, 2);
  return UpdateSaver(name, UpdateBy::kPerson);
}
