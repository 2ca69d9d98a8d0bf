#include "tools/glimmerkit/xscreensaver_programs.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tools/glimmerkit/replace_file.h"

namespace {

constexpr char kKey[] = "programs";

// The entry as this tool writes it: a continued line of its own.
std::string EntryLine(const std::string& command) { return "  GL:\t\t\t\t" + command + "\t\t\t\t    \\n\\\n"; }

// Where the line starting at `at` ends (past its newline).
size_t LineEnd(const std::string& text, size_t at) {
  size_t newline = text.find('\n', at);
  return newline == std::string::npos ? text.size() : newline + 1;
}

// True when the line (without its newline) ends in a continuation backslash.
bool Continues(const std::string& text, size_t start, size_t end) {
  size_t last = end;
  if (last > start && text[last - 1] == '\n') --last;
  return last > start && text[last - 1] == '\\';
}

// Where the key's colon ends when the line at `at` sets the programs: as
// "programs:", or as a resource "*programs:" or "XScreenSaver.programs :"
// (a resource path ending in '.' or '*' before the name, blanks before the
// colon); npos when it sets something else.
size_t KeyEnd(const std::string& text, size_t at) {
  size_t end = LineEnd(text, at);
  size_t name = at;
  for (size_t i = at; i < end && (isalnum(static_cast<unsigned char>(text[i])) || strchr("_.*", text[i]) != nullptr);
       ++i)
    if (text[i] == '.' || text[i] == '*') name = i + 1;
  if (text.compare(name, strlen(kKey), kKey) != 0) return std::string::npos;
  size_t colon = name + strlen(kKey);
  while (colon < end && (text[colon] == ' ' || text[colon] == '\t')) ++colon;
  return colon < end && text[colon] == ':' ? colon + 1 : std::string::npos;
}

// The start of the line that sets the programs, and in `after` where its key
// ends; npos if there is none.
size_t FindKey(const std::string& text, size_t* after) {
  for (size_t at = 0; at < text.size(); at = LineEnd(text, at)) {
    *after = KeyEnd(text, at);
    if (*after != std::string::npos) return at;
  }
  return std::string::npos;
}

// True when `line` runs `command`: the command's words at the start of the
// program, after the optional "-", visual and quoted name.
bool RunsCommand(const std::string& line, const std::string& command) {
  size_t at = line.find(command);
  while (at != std::string::npos) {
    size_t end = at + command.size();
    bool before = at == 0 || strchr(" \t:\"", line[at - 1]) != nullptr;
    bool after = end == line.size() || strchr(" \t\\\n", line[end]) != nullptr;
    if (before && after) return true;
    at = line.find(command, at + 1);
  }
  return false;
}

// The file a symbolic link at `path` leads to, through every link on the
// way (a dotfile manager keeps ~/.xscreensaver as a link, and xscreensaver
// writes through it): the file is edited there and the link stays a link.
// `path` itself when it is no link; the last link's target when that is
// missing.
bool FollowLinks(const std::string& path, std::string* target, std::string* error) {
  namespace fs = std::filesystem;
  fs::path at = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code failure;
    if (!fs::is_symlink(fs::symlink_status(at, failure))) {
      *target = at.string();
      return true;
    }
    fs::path next = fs::read_symlink(at, failure);
    if (failure) return *error = "cannot read the link " + at.string() + ": " + failure.message(), false;
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  return *error = path + ": too many levels of symbolic links", false;
}

}  // namespace

std::string AddXscreensaverProgram(const std::string& text, const std::string& command) {
  size_t after;
  size_t key = FindKey(text, &after);
  if (key == std::string::npos) {
    std::string out = text;
    if (!out.empty() && out.back() != '\n') out += '\n';
    return out + kKey + ":\\\n" + EntryLine(command) + "\n";
  }
  for (size_t at = key, end; at < text.size(); at = end) {
    end = LineEnd(text, at);
    if (RunsCommand(text.substr(at, end - at), command)) return text;
    if (!Continues(text, at, end)) break;
  }
  return text.substr(0, after) + "\\\n" + EntryLine(command) + text.substr(after);
}

std::string RemoveXscreensaverProgram(const std::string& text, const std::string& command) {
  size_t after;
  size_t key = FindKey(text, &after);
  if (key == std::string::npos) return text;
  std::string ours = "\\\n" + EntryLine(command);
  if (text.compare(after, ours.size(), ours) == 0) return text.substr(0, after) + text.substr(after + ours.size());
  // Rewritten by xscreensaver: drop the continued line that runs the command.
  size_t at = LineEnd(text, key);
  bool continued = Continues(text, key, at);
  while (continued && at < text.size()) {
    size_t end = LineEnd(text, at);
    continued = Continues(text, at, end);
    if (continued && RunsCommand(text.substr(at, end - at), command)) return text.substr(0, at) + text.substr(end);
    at = end;
  }
  return text;
}

std::string XscreensaverFilePath() {
  const char* home = getenv("HOME");
  return std::string(home != nullptr && *home != '\0' ? home : ".") + "/.xscreensaver";
}

bool EditXscreensaverFile(const std::string& given, const std::string& command, bool add, bool* changed,
                          std::string* error) {
  *changed = false;
  std::string path;
  if (!FollowLinks(given, &path, error)) return false;
  std::string text;
  mode_t mode = 0644;
  struct stat info;
  if (stat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return *error = path + ": not a regular file", false;
    mode = info.st_mode & 07777;
    std::ifstream in(path, std::ios::binary);
    if (!in) return *error = "cannot read " + path + ": " + strerror(errno), false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return *error = "cannot read " + path, false;
  } else if (errno != ENOENT) {
    return *error = path + ": " + strerror(errno), false;
  } else if (!add) {
    return true;
  }
  std::string edited = add ? AddXscreensaverProgram(text, command) : RemoveXscreensaverProgram(text, command);
  if (edited == text) return true;
  if (!text.empty() && !ReplaceFile(given + ".glimmerkit-backup", text, mode, error)) return false;
  if (!ReplaceFile(path, edited, mode, error)) return false;
  *changed = true;
  return true;
}
