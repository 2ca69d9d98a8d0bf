// glimmerkit install: makes a saver of a package. The package and its songs
// go into the saver's folder in the data root and a link NAME.scr to the
// engine into a folder of programs. Everything is checked first; the files
// are put together in a hidden folder beside their place and moved there in
// one step, so an install that fails leaves nothing half-made, and a
// replaced saver comes back when its replacement fails. Packages are checked
// mapped and every file is compared and copied a buffer at a time, so memory
// stays small whatever the size of a photo set; a file the saver holds
// already, byte for byte, is kept (linked) rather than copied. One install of a
// saver runs at a time (a lock per saver), and it first clears what one
// that was cut off left behind.
#include <getopt.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/file_limits.h"
#include "tools/glimmerkit/commands.h"
#include "tools/glimmerkit/desktop_themes.h"
#include "tools/glimmerkit/distinct_pictures.h"
#include "tools/glimmerkit/idle_autostart.h"
#include "tools/glimmerkit/package_file.h"
#include "tools/glimmerkit/package_inspector.h"
#include "tools/glimmerkit/photo_set_files.h"
#include "tools/glimmerkit/saver_installation.h"
#include "tools/glimmerkit/saver_install.h"
#include "tools/glimmerkit/saver_lock.h"
#include "tools/glimmerkit/saver_source.h"
#include "tools/glimmerkit/saver_watch.h"
#include "tools/glimmerkit/shown_text.h"
#include "tools/glimmerkit/staging_leftovers.h"
#include "tools/glimmerkit/streamed_files.h"
#include "tools/glimmerkit/xscreensaver_programs.h"
#include "win32.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "install";

void PrintHelp() {
  printf(
      "usage: glimmerkit install PACKAGE.DAT [SONG ...] [OPTIONS]\n"
      "       glimmerkit install FOLDER [SONG ...] [OPTIONS] [-- PACK OPTIONS]\n"
      "\n"
      "Makes a saver: puts the package and its songs into\n"
      "<data root>/vantrel/ssavers/NAME/ and the link NAME.scr to the saver engine\n"
      "glimmer-saver into a folder of programs.\n"
      "\n"
      "The package's photo set, the folder beside it named like it with .set for\n"
      ".DAT (glimmerkit pack makes it of more than six pictures), goes with it as\n"
      "NAME.set.\n"
      "\n"
      "A FOLDER of photos is packed first, as glimmerkit pack packs it with the\n"
      "options behind -- (--name is the saver's name unless they give one), and\n"
      "remembered with those options in the saver's folder: glimmerkit update NAME\n"
      "packs it again and replaces the saver, and glimmerkit watch NAME keeps it\n"
      "in step with the folder.\n"
      "\n"
      "Songs are played in the order given; a song not named juk?????.* already is\n"
      "renamed juk00001, juk00002, ... by its place, keeping its extension.\n"
      "\n"
      "  -n, --name NAME     the saver's file name (default: the package's file name\n"
      "                      without .DAT, accented Latin letters without their\n"
      "                      marks: été.DAT is ete); ASCII letters, digits, '_',\n"
      "                      '-', '+', '.'\n"
      "      --bin-dir DIR   where the link goes (default ~/.local/bin)\n"
      "      --saver PATH    the engine to link to (default: glimmer-saver beside\n"
      "                      glimmerkit, else on PATH)\n"
      "  -f, --force         replace a different saver of the same name\n"
      "      --xscreensaver  add the saver to the programs of ~/.xscreensaver\n"
      "      --select        with --xscreensaver: make it the one saver xscreensaver\n"
      "                      shows (mode: one, selected: its place in the list);\n"
      "                      glimmerkit uninstall gives the old choice back\n"
      "      --desktop-themes\n"
      "                      list the saver in the screen-saver settings of MATE\n"
      "                      and XFCE (an entry in\n"
      "                      ~/.local/share/applications/screensavers/)\n"
      "      --when-idle [MINUTES]\n"
      "                      start this saver after MINUTES (1 to 1440, default\n"
      "                      10) of idle time, by the idle watcher glimmer-idle\n"
      "                      started with the session (a systemd user unit and an\n"
      "                      autostart entry; see man glimmer-idle)\n"
      "      --order in-turn|shuffled\n"
      "      --minutes N     how a photo set is shown: its packages in turn, going on\n"
      "                      where the last run stopped, or shuffled; N minutes each\n"
      "                      (1 to 60); the same as glimmerkit set\n"
      "      --watch         with a FOLDER: keep the saver in step with it by a\n"
      "                      systemd user unit (see glimmerkit watch --help)\n"
      "      --version       the version\n"
      "  -h, --help          this text\n");
}

enum LongOnly { kBinDir = 256, kSaver, kXscreensaver, kSelect, kWhenIdle, kDesktopThemes, kOrder, kMinutes, kWatch };

// A record of the photos' folder is a few lines; pack's options make it
// longer only by a description given as text.
constexpr uint64_t kLargestSourceRecord = 1 << 20;

// The folder the record at `path` names.
std::string ReadSourceFolder(const fs::path& path) {
  SaverSource source;
  std::string ignored;
  return ReadSaverSource(path, &source, &ignored) ? source.folder.string() : std::string();
}

const option kOptions[] = {
    {"name", required_argument, nullptr, 'n'},       {"bin-dir", required_argument, nullptr, kBinDir},
    {"saver", required_argument, nullptr, kSaver},   {"force", no_argument, nullptr, 'f'},
    {"xscreensaver", no_argument, nullptr, kXscreensaver}, {"select", no_argument, nullptr, kSelect},
    {"when-idle", optional_argument, nullptr, kWhenIdle},
    {"desktop-themes", no_argument, nullptr, kDesktopThemes},
    {"order", required_argument, nullptr, kOrder},        {"minutes", required_argument, nullptr, kMinutes},
    {"watch", no_argument, nullptr, kWatch},
    {"help", no_argument, nullptr, 'h'},                  {nullptr, 0, nullptr, 0},
};

// "juk" and five characters, a dot and an extension: a name the engine plays.
bool IsSongName(const std::string& name) {
  size_t dot = name.find('.');
  return dot == 8 && name.size() > 9 && strncasecmp(name.c_str(), "juk", 3) == 0;
}

// The files of the saver's folder: name (a set's members "NAME.set/002.DAT")
// -> the file it is copied from, and the most bytes it may have. Files are
// copied a buffer at a time, never held whole.
struct Source {
  fs::path path;
  uint64_t largest;
  const char* kind;
};
using FolderFiles = std::map<std::string, Source>;

// Checks the package at `path` as the saver reads it, mapped rather than
// read, and says why when it is refused; adds its pictures to `pictures`.
bool CheckPackage(const fs::path& path, PackageReport* report, DistinctPictures* pictures) {
  std::error_code failure;
  std::string error;
  if (fs::is_directory(path, failure)) return CommandError(kName, path.string() + ": is a directory"), false;
  if (!CheckFileBounded(path, platform::kMaxPackageFileBytes, "a package", &error))
    return CommandError(kName, error), false;
  PackageFile file;
  if (!file.Open(path.string(), &error)) return CommandError(kName, error), false;
  *report = InspectPackage(file.data(), file.size());
  if (RefuseNonPackage(kName, path.string(), *report)) return false;
  pictures->Add(file.data(), file.size(), *report);
  if (!report->problems.empty()) {
    CommandError(kName, path.string() + ": not a package the saver can show: " + report->problems[0] +
                            " (glimmerkit info tells more)");
    return false;
  }
  return true;
}

// The files the folder holds now, by name, when every entry is a plain
// file or a folder of them (a photo set), named with `prefix` before.
bool ListFolder(const fs::path& folder, std::map<std::string, fs::path>* files, const std::string& prefix = "") {
  std::error_code failure;
  for (fs::directory_iterator it(folder, failure), end; !failure && it != end; it.increment(failure)) {
    std::string name = prefix + it->path().filename().string();
    if (prefix.empty() && it->is_directory(failure) && !it->is_symlink(failure)) {
      if (!ListFolder(it->path(), files, name + "/")) return false;
      continue;
    }
    if (!it->is_regular_file(failure) || it->is_symlink(failure)) return false;
    (*files)[name] = it->path();
  }
  return !failure;
}

// Checks the members of the package's photo set and adds them to `files`
// as NAME.set/NNN.DAT, and the pictures they hold to `pictures` (the last
// member repeats the first photos, counted once). False, having said why,
// when one is refused.
bool CheckPhotoSet(const fs::path& packagePath, const std::string& name, FolderFiles* files,
                   DistinctPictures* pictures, int* members) {
  std::vector<fs::path> found;
  std::string error;
  if (!ListPhotoSetMembers(PhotoSetFolder(packagePath), &found, &error)) {
    CommandError(kName, error);
    return false;
  }
  for (const fs::path& member : found) {
    PackageReport report;
    if (!CheckPackage(member, &report, pictures)) return false;
    (*files)[name + ".set/" + member.filename().string()] = {member, platform::kMaxPackageFileBytes, "a package"};
  }
  *members = int(found.size());
  return true;
}

bool LinksTo(const fs::path& link, const fs::path& target) {
  std::error_code failure;
  return fs::is_symlink(fs::symlink_status(link, failure)) && fs::read_symlink(link, failure) == target && !failure;
}

// Makes `folder` and the folders above it that are missing; remembers the
// ones it made, deepest last.
bool MakeFolders(const fs::path& folder, std::vector<fs::path>* made, std::string* error) {
  std::vector<fs::path> missing;
  std::error_code failure;
  for (fs::path at = folder; !at.empty() && !fs::exists(fs::symlink_status(at, failure)); at = at.parent_path()) {
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (mkdir(it->c_str(), 0755) != 0) {
      int saved = errno;
      // Another install made it since it was missing: its folder will do,
      // and it is not this install's to take back.
      if (saved == EEXIST && fs::is_directory(*it, failure)) continue;
      return *error = "cannot make " + it->string() + ": " + strerror(saved), false;
    }
    made->push_back(*it);
  }
  if (!fs::is_directory(folder, failure)) return *error = folder.string() + ": not a folder", false;
  return true;
}

// Undoes the steps taken so far, newest first.
class Undo {
 public:
  ~Undo() {
    if (!keep_) {
      std::error_code ignored;
      for (auto it = steps_.rbegin(); it != steps_.rend(); ++it) (*it)(ignored);
    }
  }
  void Add(std::function<void(std::error_code&)> step) { steps_.push_back(std::move(step)); }
  void Keep() { keep_ = true; }

 private:
  std::vector<std::function<void(std::error_code&)>> steps_;
  bool keep_ = false;
};

}  // namespace

int RunInstallCommand(int argc, char** argv) {
  InstallRequest request;
  std::string saverGiven, error;
  fs::path binFolder = DefaultProgramsFolder();
  // Behind "--": pack's options, for a folder of photos.
  std::vector<std::string> packOptions;
  bool packOptionsGiven = false;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--") != 0) continue;
    packOptions.assign(argv + i + 1, argv + argc);
    packOptionsGiven = true;
    argc = i;
    break;
  }
  std::vector<std::string> joined = JoinWhenIdleMinutes(argc, argv);
  std::vector<char*> arguments;
  for (std::string& argument : joined) arguments.push_back(argument.data());
  arguments.push_back(nullptr);
  argc = int(joined.size());
  argv = arguments.data();
  optind = 1;
  opterr = 0;
  int option;
  while ((option = getopt_long(argc, argv, "n:fh", kOptions, nullptr)) != -1) {
    switch (option) {
      case 'n': request.name = optarg; break;
      case kBinDir: binFolder = optarg; break;
      case kSaver: saverGiven = optarg; break;
      case 'f': request.force = true; break;
      case kXscreensaver: request.xscreensaver = true; break;
      case kSelect: request.select = true; break;
      case kDesktopThemes: request.desktopThemes = true; break;
      case kWhenIdle:
        request.whenIdle = kDefaultIdleMinutes;
        if (optarg != nullptr && !ParseIdleMinutes(optarg, &request.whenIdle))
          return CommandError(kName, std::string("--when-idle: '") + optarg +
                                         "' is not a whole number of minutes from 1 to 1440", 2);
        break;
      case kWatch: request.watch = true; break;
      case kOrder:
        if (!ParseSetOrder(optarg, &request.choices, &error)) return CommandError(kName, error, 2);
        break;
      case kMinutes:
        if (!ParseSetMinutes(optarg, &request.choices, &error)) return CommandError(kName, error, 2);
        break;
      case 'h': PrintHelp(); return 0;
      default:
        return CommandError(kName, std::string("unknown option or missing value: ") + argv[optind - 1] +
                                       " (see glimmerkit install --help)", 2);
    }
  }
  if (argc - optind < 1)
    return CommandError(kName, "give a package or a folder of photos (see glimmerkit install --help)", 2);
  if (request.select && !request.xscreensaver) return CommandError(kName, "--select goes with --xscreensaver", 2);
  fs::path given = argv[optind];
  std::error_code failure;
  bool fromFolder = fs::is_directory(given, failure);
  if (request.watch && !fromFolder)
    return CommandError(kName, "--watch keeps a saver in step with a folder of photos; " + given.string() +
                                   " is no folder", 2);
  if (packOptionsGiven && !fromFolder)
    return CommandError(kName, "options behind -- are pack's, for a folder of photos; " + given.string() +
                                   " is no folder", 2);
  std::string& name = request.name;
  if (name.empty()) {
    name = given.filename().string();
    if (fromFolder && name.empty()) name = fs::absolute(given, failure).parent_path().filename().string();
    if (!fromFolder && name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".dat") == 0)
      name.resize(name.size() - 4);
    name = AsciiSaverName(name);
  }
  if (!IsSafeSaverName(name, &error)) return CommandError(kName, error + " (choose one with --name)", 2);
  for (int i = optind + 1; i < argc; ++i) request.songs.push_back(argv[i]);
  request.binFolder = fs::absolute(binFolder, failure);
  request.engine = FindSaverEngine(saverGiven, &error);
  if (request.engine.empty()) return CommandError(kName, error);
  if (!fromFolder) {
    request.package = given;
    return InstallSaver(request);
  }

  // A folder: packed here first, and remembered with pack's options so that
  // update packs it again alike. The saver's name is its name unless the
  // options give another.
  SaverSource source;
  source.folder = fs::absolute(given, failure).lexically_normal();
  if (source.folder.filename().empty()) source.folder = source.folder.parent_path();
  source.workFolder = fs::current_path(failure);
  source.binFolder = request.binFolder;
  source.engine = request.engine;
  source.packOptions = {"--name", name};
  source.packOptions.insert(source.packOptions.end(), packOptions.begin(), packOptions.end());
  if (!CheckPhotoFolder(source.folder, &error)) return CommandError(kName, error + "; nothing installed");
  // Installed from this folder before, it is the same saver, packed again.
  SaverSource installed;
  request.sameSource = ReadSaverSource(InstalledSaversFolder() / name / kSaverSourceFile, &installed, &error) &&
                       installed.folder == source.folder;
  PackingFolder packing;
  if (!packing.Make(&error)) return CommandError(kName, error);
  request.package = packing.path() / (name + ".DAT");
  request.sourceRecord = packing.path() / kSaverSourceFile;
  if (!WriteSaverSource(request.sourceRecord, source, &error)) return CommandError(kName, error);
  if (int code = PackPhotoFolder(source, request.package))
    return CommandError(kName, "nothing installed: the photos of " + source.folder.string() + " could not be packed",
                        code);
  return InstallSaver(request);
}

int InstallSaver(const InstallRequest& request) {
  const char* commandName = request.command;  // "install" or "update", as every message says
  const std::string& name = request.name;
  const fs::path& packagePath = request.package;
  const fs::path& binFolder = request.binFolder;
  const fs::path& engine = request.engine;
  bool force = request.force, xscreensaver = request.xscreensaver, select = request.select;
  std::string error;

  // Everything the saver's folder will hold, checked first.
  FolderFiles files;
  PackageReport report;
  DistinctPictures distinct;
  if (!CheckPackage(packagePath, &report, &distinct)) return 1;
  files[name + ".DAT"] = {packagePath, platform::kMaxPackageFileBytes, "a package"};
  // What info notes, install says too: legal, but the user may want to know.
  for (const std::string& note : report.notes) fprintf(stderr, "glimmerkit %s: note: %s\n", commandName, note.c_str());
  int members = 0;
  if (!CheckPhotoSet(packagePath, name, &files, &distinct, &members)) return 1;
  size_t pictures = distinct.count();
  if (!request.sourceRecord.empty())
    files[kSaverSourceFile] = {request.sourceRecord, kLargestSourceRecord, "the record of the photos' folder"};
  int songs = int(request.songs.size());
  for (int i = 0; i < songs; ++i) {
    const fs::path& song = request.songs[i];
    std::string file = song.filename().string();
    if (!IsSongName(file)) {
      std::string extension = song.extension().string();
      if (extension.size() < 2)
        return CommandError(commandName, song.string() + ": a song needs an extension (.mid, .wav, .mp3, .ogg, .flac)");
      char number[16];
      snprintf(number, sizeof number, "juk%05d", i + 1);
      file = number + extension;
    }
    if (files.count(file)) return CommandError(commandName, song.string() + ": a second song named " + file);
    if (!CheckFileBounded(song, platform::kMaxSongFileBytes, "a song", &error)) return CommandError(commandName, error);
    files[file] = {song, platform::kMaxSongFileBytes, "a song"};
  }
  if (request.whenIdle > 0 && !CheckIdleStart(binFolder, &error)) return CommandError(commandName, error);
  if (request.desktopThemes && !CheckDesktopTheme(name, binFolder / (name + ".scr"), &error))
    return CommandError(commandName, error);

  std::error_code failure;
  fs::path savers = InstalledSaversFolder();
  fs::path folder = savers / name;
  fs::path link = binFolder / (name + ".scr");
  std::string command = XscreensaverCommand(link);
  // The engine builds its package's path in a buffer of the platform's size.
  if ((folder / (name + (members > 0 ? ".set/002.DAT" : ".DAT"))).string().size() >= MAX_PATH)
    return CommandError(commandName, "the saver's folder " + folder.string() + " is too long a path for the saver");
  if (xscreensaver && link.string().find_first_of(" \t\n\\\"'$`;&|<>()*?[]#~") != std::string::npos)
    return CommandError(commandName, link.string() + ": xscreensaver cannot run a program whose path holds spaces or quotes");

  // The lock outlives the undo, which lets go of it after undoing the rest.
  SaverLock lock;
  Undo undo;
  std::vector<fs::path> made;
  auto removeMade = [&made, &undo]() {
    for (const fs::path& path : made) undo.Add([path](std::error_code& e) { fs::remove(path, e); });
    made.clear();
  };
  bool ok = MakeFolders(savers, &made, &error);
  removeMade();
  if (!ok) return CommandError(commandName, error);
  // Installs of one saver one after the other: at once, each would move
  // the other's folder aside.
  if (!lock.Take(savers, name, &error)) return CommandError(commandName, error);
  undo.Add([&lock](std::error_code&) { lock.Release(); });
  if (int cleaned = CleanStagingLeftovers(savers, name))
    fprintf(stderr, "glimmerkit %s: cleared %d folder%s an install of %s that was cut off left in %s\n", commandName,
            cleaned, cleaned == 1 ? "" : "s", name.c_str(), savers.c_str());

  // An install that is there already changes nothing; a different saver of
  // the same name is replaced only when asked.
  // Files the folder holds already, byte for byte, are not copied again.
  std::map<std::string, fs::path> present;
  bool folderThere = fs::exists(fs::symlink_status(folder, failure));
  bool listed = folderThere && ListFolder(folder, &present);
  std::set<std::string> identical;
  for (const auto& [file, source] : files) {
    auto there = present.find(file);
    if (there != present.end() && SameFileBytes(there->second, source.path)) identical.insert(file);
  }
  bool sameFolder = listed && present.size() == files.size() && identical.size() == files.size();
  bool linkThere = fs::exists(fs::symlink_status(link, failure));
  bool sameLink = LinksTo(link, engine);
  // An update replaces the saver it packed again, and only while it is
  // there: uninstalled meanwhile, it stays so.
  if (request.updating && !folderThere)
    return CommandError(commandName, name + " was uninstalled while its photos were packed; nothing installed");
  if (!force && !request.updating && !request.sameSource && folderThere && !sameFolder)
    return CommandError(commandName, "a different saver named " + name + " is installed in " + folder.string() +
                                   " (--force replaces it)");
  if (!force && linkThere && !IsEngineLink(link, engine))
    return CommandError(commandName, link.string() + " exists and is not a link to " + engine.string() +
                                   " (--force replaces it)");

  fs::path replacedFolder, replacedLink;
  if (!sameFolder) {
    std::string stageName = (savers / ("." + name + ".install-XXXXXX")).string();
    if (mkdtemp(stageName.data()) == nullptr)
      return CommandError(commandName, "cannot write in " + savers.string() + ": " + strerror(errno));
    fs::path stage = stageName;
    undo.Add([stage](std::error_code& e) { fs::remove_all(stage, e); });
    if (members > 0 && mkdir((stage / (name + ".set")).c_str(), 0755) != 0)
      return CommandError(commandName, "cannot write in " + stage.string() + ": " + strerror(errno));
    for (const auto& [file, source] : files) {
      fs::path to = stage / file;
      if (identical.count(file) != 0 && ::link(present[file].c_str(), to.c_str()) == 0) continue;
      if (!CopyFileBounded(source.path, to, source.largest, source.kind, &error)) return CommandError(commandName, error);
    }
    if (folderThere) {
      std::string aside = (savers / ("." + name + ".replaced-XXXXXX")).string();
      if (mkdtemp(aside.data()) == nullptr || rename(folder.c_str(), aside.c_str()) != 0)
        return CommandError(commandName, "cannot move the saver in " + folder.string() + " aside: " + strerror(errno));
      replacedFolder = aside;
      undo.Add([aside, folder](std::error_code& e) { fs::rename(aside, folder, e); });
    }
    if (rename(stage.c_str(), folder.c_str()) != 0)
      return CommandError(commandName, "cannot make " + folder.string() + ": " + strerror(errno));
    undo.Add([folder](std::error_code& e) { fs::remove_all(folder, e); });
  }
  if (!sameLink) {
    ok = MakeFolders(binFolder, &made, &error);
    removeMade();
    if (!ok) return CommandError(commandName, error);
    fs::path temporary = binFolder / ("." + name + ".scr.glimmerkit");
    fs::remove(temporary, failure);
    if (symlink(engine.c_str(), temporary.c_str()) != 0)
      return CommandError(commandName, "cannot make the link " + link.string() + ": " + strerror(errno));
    undo.Add([temporary](std::error_code& e) { fs::remove(temporary, e); });
    if (linkThere) {
      fs::path aside = binFolder / ("." + name + ".scr.replaced");
      if (rename(link.c_str(), aside.c_str()) != 0)
        return CommandError(commandName, "cannot replace " + link.string() + ": " + strerror(errno));
      replacedLink = aside;
      undo.Add([aside, link](std::error_code& e) { fs::rename(aside, link, e); });
    }
    if (rename(temporary.c_str(), link.c_str()) != 0)
      return CommandError(commandName, "cannot make the link " + link.string() + ": " + strerror(errno));
    undo.Add([link](std::error_code& e) { fs::remove(link, e); });
  }
  bool edited = false;
  XscreensaverEdit edit = select ? XscreensaverEdit::kAddSelect : XscreensaverEdit::kAdd;
  if (xscreensaver && !EditXscreensaverFile(XscreensaverFilePath(), command, edit, &edited, &error))
    return CommandError(commandName, error);
  undo.Keep();
  // What was replaced goes only once everything else has worked.
  if (!replacedFolder.empty()) fs::remove_all(replacedFolder, failure);
  if (!replacedLink.empty()) fs::remove(replacedLink, failure);

  std::string held = std::to_string(pictures) + (pictures == 1 ? " picture" : " pictures");
  if (members > 0) held += " in " + std::to_string(members + 1) + " packages";
  if (sameFolder && sameLink && !edited) {
    printf("glimmerkit %s: %s is installed already; nothing changed\n", commandName, name.c_str());
  } else {
    printf("glimmerkit %s: %s %s (\"%s\", %s, %d song%s) in %s\n", commandName, request.updating ? "updated" : "installed",
           name.c_str(), Shown(report.name).c_str(),
           held.c_str(), songs, songs == 1 ? "" : "s", folder.string().c_str());
  }
  printf("  run it:        %s /s\n", link.c_str());
  printf("  configure it:  %s /c\n", link.c_str());
  if (xscreensaver && select)
    printf("  xscreensaver:  %s (in the list of ~/.xscreensaver, the one saver it shows)\n", command.c_str());
  else if (xscreensaver)
    printf("  xscreensaver:  %s (in the list of ~/.xscreensaver; --select makes it the one shown, "
           "uninstall undoes both)\n",
           command.c_str());
  // xscreensaver-settings shows a program's description only from a file of
  // its own system folder, which a user's install cannot write.
  if (xscreensaver)
    printf("  description:   none in xscreensaver-settings: it reads descriptions only from "
           "/usr/share/xscreensaver/config/%s.scr.xml, a system folder\n",
           name.c_str());
  if (request.desktopThemes) {
    if (!WriteDesktopTheme(name, link, &error)) return CommandError(commandName, error);
    printf("  desktop theme: %s (MATE and XFCE screen-saver settings)\n", DesktopThemePath(name).c_str());
  }
  std::string idleStart;
  if (request.whenIdle > 0 && !SetUpIdleStart(name, binFolder, request.whenIdle, &idleStart, &error))
    return CommandError(commandName, error);
  printf("%s", idleStart.c_str());
  // The saver's settings key is named for its package's name.
  PhotoSetChoices choices;
  if (request.choices.any() && !StoreChoicesGiven(report.name.c_str(), request.choices, &choices, &error))
    return CommandError(commandName, error);
  if (request.choices.any()) printf("  photo set:     %s\n", DescribeChoices(choices).c_str());
  if (!request.sourceRecord.empty())
    printf("  photos from:   %s (glimmerkit update %s packs it again)\n",
           Shown(ReadSourceFolder(request.sourceRecord)).c_str(), name.c_str());
  std::string watched;
  if (request.watch && !SetUpWatch(name, &watched, &error)) return CommandError(commandName, error);
  printf("%s", watched.c_str());
  printf("  remove it:     glimmerkit uninstall %s%s\n", name.c_str(),
         binFolder == DefaultProgramsFolder() ? "" : (" --bin-dir " + binFolder.string()).c_str());
  return 0;
}
