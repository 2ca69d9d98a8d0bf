#include "tools/glimmerkit/saver_installation.h"

#include <getopt.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <system_error>

#include "platform/paths.h"
#include "tools/glimmerkit/commands.h"
#include "win32.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kLongestName = 64;

bool IsExecutable(const fs::path& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool IsSafeSaverName(const std::string& name, std::string* why) {
  if (name.empty()) return *why = "the name is empty", false;
  if (name.size() > kLongestName) return *why = "the name is longer than 64 bytes", false;
  if (!isalnum(static_cast<unsigned char>(name[0])))
    return *why = "'" + name + "' does not start with a letter or a digit", false;
  for (char c : name)
    if (!isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '+' && c != '.')
      return *why = "'" + name + "' holds a character other than letters, digits, '_', '-', '+' and '.'", false;
  return true;
}

fs::path InstalledSaversFolder() {
  char root[MAX_PATH] = {};
  UINT length = GetWindowsDirectoryA(root, sizeof root);
  fs::path host = length > 0 && length < sizeof root ? platform::ToHostPath(root) : std::string();
  return host / "vantrel" / "ssavers";
}

fs::path DefaultProgramsFolder() {
  const char* home = getenv("HOME");
  return fs::path(home != nullptr && *home != '\0' ? home : ".") / ".local" / "bin";
}

fs::path FindSaverEngine(const std::string& given, std::string* error) {
  std::error_code failure;
  if (!given.empty()) {
    fs::path path = fs::absolute(given, failure);
    if (!IsExecutable(path)) return *error = given + ": not an executable file", fs::path();
    return path;
  }
  fs::path self = fs::read_symlink("/proc/self/exe", failure);
  if (!failure && IsExecutable(self.parent_path() / "glimmer-saver")) return self.parent_path() / "glimmer-saver";
  if (!failure && self == GLIMMERKIT_BUILT_AT && IsExecutable(GLIMMER_SAVER_BUILT_AT)) return GLIMMER_SAVER_BUILT_AT;
  const char* path = getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && folder[0] == '/' && IsExecutable(fs::path(folder) / "glimmer-saver"))
      return fs::path(folder) / "glimmer-saver";
  *error = "cannot find the saver engine glimmer-saver beside glimmerkit or on PATH (give it with --saver PATH)";
  return fs::path();
}

bool IsEngineLink(const fs::path& link, const fs::path& engine) {
  std::error_code failure;
  fs::path target = fs::read_symlink(link, failure);
  if (failure) return false;
  return (!engine.empty() && target == engine) || target.filename() == "glimmer-saver";
}

std::string XscreensaverCommand(const fs::path& link) { return link.string() + " --root"; }

int ParseBinFolderOption(const char* command, int argc, char** argv, void (*help)(), fs::path* binFolder) {
  static const option kOptions[] = {
      {"bin-dir", required_argument, nullptr, 'B'}, {"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
  *binFolder = DefaultProgramsFolder();
  optind = 1;
  opterr = 0;
  int option;
  while ((option = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1) {
    switch (option) {
      case 'B': *binFolder = optarg; break;
      case 'h': help(); return 0;
      default: return CommandError(command, std::string("unknown option or missing value: ") + argv[optind - 1], 2);
    }
  }
  std::error_code ignored;
  *binFolder = fs::absolute(*binFolder, ignored);
  return -1;
}
