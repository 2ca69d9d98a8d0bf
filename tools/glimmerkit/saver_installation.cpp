/*
 * Checks and derives saver names and finds the places an install uses: the installed savers'
 * folder, found from the Windows directory; the folder of links, found from HOME; and the engine,
 * taken from a given path, the running program's folder, the build tree or PATH. IsEngineLink
 * tells a link to the engine apart from anything else at the link's name. SettingsNameOf reads a
 * package for the name its settings are kept under. ParseBinFolderOption is the option reader
 * shared by commands whose only option is --bin-dir.
 */
#include "tools/glimmerkit/saver_installation.h"

#include <getopt.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <system_error>

#include "package/package_layout.h"
#include "platform/file_limits.h"
#include "platform/paths.h"
#include "platform/text_codec.h"
#include "tools/glimmerkit/commands.h"
#include "tools/glimmerkit/file_bytes.h"
#include "tools/glimmerkit/package_inspector.h"
#include "win32.h"

namespace fs = std::filesystem;

namespace {

// The byte limit IsSafeSaverName checks, but only once every character has been found allowed.
constexpr size_t kLongestName = 64;

// A folder fails the regular-file test. access with X_OK asks whether this process may run the
// file.
bool IsExecutable(const fs::path& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool IsSafeSaverName(const std::string& name, std::string* why) {
  if (name.empty()) return *why = "the name is empty", false;
  // The reason is UTF-8 text; the printing of errors escapes its controls.
  std::string refused;  // each character refused, once
  // Each decoded character outside the allowed ASCII set is quoted and gathered once. For example,
  // "my  saver!" gives ' ' '!', because the second space adds nothing.
  for (char32_t c : platform::DecodeText(name)) {
    if (c < 0x80 && (isalnum(static_cast<int>(c)) || c == '_' || c == '-' || c == '+' || c == '.')) continue;
    std::string one = "'";
    platform::AppendUtf8(c, &one);
    one += "'";
    if (refused.find(one) == std::string::npos) refused += (refused.empty() ? "" : " ") + one;
  }
  std::string shown = "'" + platform::TextToUtf8(name) + "'";
  // Refused characters are reported before the length and the first character, so a long name with
  // a bad character is told about the character.
  if (!refused.empty())
    return *why = shown + " holds " + refused + "; a name takes only ASCII letters, digits, '_', '-', '+' and '.'",
           false;
  if (name.size() > kLongestName) return *why = "the name is longer than 64 bytes", false;
  // Every character has already passed the set above, so this turns away names such as ".hidden"
  // or "-x".
  if (!isalnum(static_cast<unsigned char>(name[0])))
    return *why = shown + " does not start with a letter or a digit", false;
  return true;
}

std::string AsciiSaverName(const std::string& name) {
  // The letters of Windows-1252 past ASCII, spelled without their marks.
  static const char* const kLatin1[64] = {
      "A", "A", "A", "A", "A", "A", "AE", "C", "E", "E", "E",  "E", "I", "I",  "I", "I",
      "D", "N", "O", "O", "O", "O", "O",  "",  "O", "U", "U",  "U", "U", "Y",  "TH", "ss",
      "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e",  "e", "i", "i",  "i", "i",
      "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u",  "u", "u", "y",  "th", "y"};
  static const struct {
    char32_t character;
    const char* ascii;
  } kOthers[] = {{0x160, "S"}, {0x161, "s"}, {0x17D, "Z"}, {0x17E, "z"}, {0x152, "OE"},
                 {0x153, "oe"}, {0x178, "Y"}, {0x192, "f"}};
  std::string out;
  // The table is indexed from U+00C0: U+00C0 is entry 0 and U+00FF is entry 63. An empty entry
  // keeps its character in UTF-8, as does any character neither table matches.
  for (char32_t c : platform::DecodeText(name)) {
    const char* ascii = nullptr;
    if (c >= 0xC0 && c <= 0xFF && *kLatin1[c - 0xC0] != '\0') ascii = kLatin1[c - 0xC0];
    for (const auto& other : kOthers)
      if (other.character == c) ascii = other.ascii;
    if (ascii != nullptr) out += ascii;
    else platform::AppendUtf8(c, &out);
  }
  return out;
}

fs::path InstalledSaversFolder() {
  char root[MAX_PATH] = {};
  UINT length = GetWindowsDirectoryA(root, sizeof root);
  // When the call fails or the buffer is too small, host is empty and the result is the relative
  // path vantrel/ssavers.
  fs::path host = length > 0 && length < sizeof root ? platform::ToHostPath(root) : std::string();
  return host / "vantrel" / "ssavers";
}

fs::path DefaultProgramsFolder() {
  const char* home = getenv("HOME");
  // An unset or empty HOME gives ./.local/bin, relative to the current folder.
  return fs::path(home != nullptr && *home != '\0' ? home : ".") / ".local" / "bin";
}

fs::path FindSaverEngine(const std::string& given, std::string* error) {
  std::error_code failure;
  if (!given.empty()) {
    // A failed absolute() leaves the path empty, which IsExecutable turns away, so the caller gets
    // the same error as for a file that cannot run.
    fs::path path = fs::absolute(given, failure);
    if (!IsExecutable(path)) return *error = given + ": not an executable file", fs::path();
    return path;
  }
  // The running program's own path, read through Linux's /proc. When it cannot be read, both
  // checks below are skipped and only PATH is searched.
  fs::path self = fs::read_symlink("/proc/self/exe", failure);
  if (!failure && IsExecutable(self.parent_path() / "glimmer-saver")) return self.parent_path() / "glimmer-saver";
  // The build-tree engine is taken only when this program is the very one built there.
  if (!failure && self == GLIMMERKIT_BUILT_AT && IsExecutable(GLIMMER_SAVER_BUILT_AT)) return GLIMMER_SAVER_BUILT_AT;
  const char* path = getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  // Only absolute PATH entries are tried, so an empty entry or one such as "bin" is skipped and
  // the result stays absolute.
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
  // The target is compared as written in the link, not resolved, so "../lib/glimmer-saver" still
  // counts by its last component. A path that is no link fails read_symlink and gives false.
  return (!engine.empty() && target == engine) || target.filename() == "glimmer-saver";
}

std::string XscreensaverCommand(const fs::path& link) { return link.string() + " --root"; }

int ParseBinFolderOption(const char* command, int argc, char** argv, void (*help)(), fs::path* binFolder) {
  static const option kOptions[] = {
      {"bin-dir", required_argument, nullptr, 'B'}, {"help", no_argument, nullptr, 'h'}, {nullptr, 0, nullptr, 0}};
  *binFolder = DefaultProgramsFolder();
  // Resetting optind makes getopt scan this argv from its start even after an earlier scan in this
  // process. opterr 0 silences getopt, so the message below is the only one.
  optind = 1;
  opterr = 0;
  int option;
  while ((option = getopt_long(argc, argv, "h", kOptions, nullptr)) != -1) {
    switch (option) {
      case 'B': *binFolder = optarg; break;
      case 'h': help(); return 0;
      default:
        // argv[optind - 1] is the word getopt last took: the unknown option, or the one lacking
        // its value.
        return CommandError(command, std::string("unknown option or missing value: ") + argv[optind - 1] +
                                         " (see glimmerkit " + command + " --help)", 2);
    }
  }
  // A relative --bin-dir is made absolute against the current folder. If that fails, the folder is
  // left empty.
  std::error_code ignored;
  *binFolder = fs::absolute(*binFolder, ignored);
  return -1;
}

std::string SettingsNameOf(const fs::path& package) {
  std::vector<uint8_t> bytes;
  std::string ignored;
  // The read error's text is dropped; an unreadable package just gives an empty name.
  if (!ReadFileBytes(package.string(), &bytes, &ignored, platform::kMaxPackageFileBytes, "a package")) return "";
  std::string name = InspectPackage(bytes).name.c_str();
  return name.substr(0, kSaverNameMaxLength);
}
