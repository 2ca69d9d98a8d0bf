#include "tools/glimmerkit/saver_watch.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "tools/glimmerkit/commands.h"
#include "tools/glimmerkit/folder_changes.h"
#include "tools/glimmerkit/saver_installation.h"
#include "tools/glimmerkit/saver_source.h"
#include "tools/glimmerkit/saver_update.h"
#include "tools/glimmerkit/user_units.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kName = "watch";
constexpr const char* kOurs = "# Written by glimmerkit watch; glimmerkit uninstall removes it.";

// A copy of many photos comes as many changes: packing waits until the
// folder has been still this long, and at most that long after the first
// change, so a change shows within a minute.
constexpr std::chrono::seconds kQuiet(5);
constexpr std::chrono::seconds kLongest(45);

// What the unit passes on of the environment: where the saver's data and
// settings are when they are not in their usual places.
constexpr const char* kPassedOn[] = {"GLIMMER_WINDOWS_DIR", "GLIMMER_REGISTRY"};

// A value systemd takes between double quotes as it is.
bool Plain(const std::string& text) { return text.find_first_of("\"\\`$%\n") == std::string::npos; }

// The update runs in a child of its own, so that each starts afresh and
// whatever one keeps or leaks goes with it.
int UpdateInChild(const std::string& name) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int code = UpdateSaver(name, UpdateBy::kWatcher);
    fflush(nullptr);
    _exit(code);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return 1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

std::string WatchUnitName(const std::string& name) { return "glimmer-watch-" + name + ".service"; }

bool SetUpWatch(const std::string& name, std::string* done, std::string* error) {
  fs::path record = InstalledSaversFolder() / name / kSaverSourceFile;
  SaverSource source;
  std::error_code failure;
  if (!fs::exists(record, failure))
    return *error = name + " was not installed from a folder of photos (glimmerkit install FOLDER installs one)",
           false;
  if (!ReadSaverSource(record, &source, error)) return false;
  fs::path self = fs::read_symlink("/proc/self/exe", failure);
  if (failure) return *error = "cannot find this program's path: " + failure.message(), false;
  std::string environment;
  for (const char* variable : kPassedOn) {
    const char* value = getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    if (!Plain(value)) return *error = std::string(variable) + " holds quotes, '$' or '%': the unit cannot pass it on", false;
    environment += std::string("Environment=\"") + variable + "=" + value + "\"\n";
  }
  if (!Plain(self.string()))
    return *error = self.string() + ": a path with quotes, backslashes, '$' or '%' cannot be started by the unit",
           false;
  fs::path unit = UserUnitPath(WatchUnitName(name));
  if (fs::exists(fs::symlink_status(unit, failure)) && !IsMarkedFile(unit, kOurs))
    return *error = unit.string() + " exists and is not glimmerkit's: it is left as it is", false;
  std::string folder = source.folder.string();
  for (char& c : folder)
    if (c == '\n') c = ' ';
  if (!WriteMarkedFile(unit, kOurs,
                       "[Unit]\n"
                       "Description=Glimmerkit: packs the saver " + name + " again when its photos change\n"
                       "\n"
                       "[Service]\n"
                       "ExecStart=\"" + self.string() + "\" watch " + name + " --run\n" + environment +
                       "Nice=10\n"
                       "\n"
                       "[Install]\n"
                       "WantedBy=default.target\n",
                       error))
    return false;
  *done = "  watched:       " + folder + " (" + unit.string() + ")\n";
  if (UserManagerRuns()) {
    bool started = Systemctl("daemon-reload") && Systemctl("enable", WatchUnitName(name).c_str()) &&
                   Systemctl("restart", WatchUnitName(name).c_str());
    *done += started ? "                 enabled and started in the user manager\n"
                     : "                 the user manager did not start it: it starts with the next session\n";
  } else {
    *done += "                 no user manager runs: it starts with the next session that runs one\n";
  }
  return true;
}

bool RemoveWatchOf(const std::string& name) {
  fs::path unit = UserUnitPath(WatchUnitName(name));
  if (!IsMarkedFile(unit, kOurs)) return false;
  if (UserManagerRuns()) {
    Systemctl("stop", WatchUnitName(name).c_str());
    Systemctl("disable", WatchUnitName(name).c_str());
  }
  std::error_code failure;
  fs::remove(unit, failure);
  if (UserManagerRuns()) Systemctl("daemon-reload");
  return true;
}

int RunWatch(const std::string& name) {
  // The journal keeps each line as it comes.
  setvbuf(stdout, nullptr, _IOLBF, 0);
  fs::path record = InstalledSaversFolder() / name / kSaverSourceFile;
  SaverSource source;
  std::string error;
  if (!ReadSaverSource(record, &source, &error))
    return CommandError(kName, error + " (is " + name + " installed from a folder of photos?)");
  FolderChanges changes;
  if (!changes.Watch(source.folder, &error)) return CommandError(kName, error);
  printf("glimmerkit watch: watching %s for %s\n", source.folder.c_str(), name.c_str());
  for (;;) {
    FolderChanges::Change change = changes.WaitForChanges(kQuiet, kLongest);
    if (change == FolderChanges::Change::kFailed) return CommandError(kName, "cannot wait for changes any more");
    // Gone, the update says so and leaves the saver as it is.
    int code = UpdateInChild(name);
    if (change == FolderChanges::Change::kFolderGone)
      return CommandError(kName, "stopped: " + source.folder.string() + " is gone; install " + name + " again");
    if (code != 0) printf("glimmerkit watch: %s left as it was; the next change tries again\n", name.c_str());
  }
}
