#include "tools/glimmerkit/xscreensaver_programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tools/glimmerkit/replace_file.h"
#include "tools/glimmerkit/saver_lock.h"

namespace {

constexpr char kKey[] = "programs";
constexpr char kMode[] = "mode";
constexpr char kSelected[] = "selected";

// The file glimmerkit makes where there was none, once its entry is gone.
constexpr char kBareList[] = "programs:\n";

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

// Where the key's colon ends when the line at `at` sets `key`: as "key:", or
// as a resource "*key:" or "XScreenSaver.key :" (a resource path ending in
// '.' or '*' before the name, blanks before the colon); npos when it sets
// something else.
size_t KeyEnd(const std::string& text, size_t at, const char* key) {
  size_t end = LineEnd(text, at);
  size_t name = at;
  for (size_t i = at; i < end && (isalnum(static_cast<unsigned char>(text[i])) || strchr("_.*", text[i]) != nullptr);
       ++i)
    if (text[i] == '.' || text[i] == '*') name = i + 1;
  if (text.compare(name, strlen(key), key) != 0) return std::string::npos;
  size_t colon = name + strlen(key);
  while (colon < end && (text[colon] == ' ' || text[colon] == '\t')) ++colon;
  return colon < end && text[colon] == ':' ? colon + 1 : std::string::npos;
}

// The start of the line that sets `key`, and in `after` where its key ends;
// npos if there is none.
size_t FindKey(const std::string& text, size_t* after, const char* key = kKey) {
  for (size_t at = 0; at < text.size(); at = LineEnd(text, at)) {
    *after = KeyEnd(text, at, key);
    if (*after != std::string::npos) return at;
  }
  return std::string::npos;
}

// The whole line that sets `key`, its newline included; empty when none does.
std::string KeyLine(const std::string& text, const char* key) {
  size_t after;
  size_t at = FindKey(text, &after, key);
  return at == std::string::npos ? std::string() : text.substr(at, LineEnd(text, at) - at);
}

// The text with the line that sets `key` replaced by `line` (removed when
// empty); without such a line, `line` goes in front of the list.
std::string ReplaceKeyLine(const std::string& text, const char* key, const std::string& line) {
  size_t after;
  size_t at = FindKey(text, &after, key);
  if (at != std::string::npos) return text.substr(0, at) + line + text.substr(LineEnd(text, at));
  if (line.empty()) return text;
  size_t list = FindKey(text, &after);
  if (list == std::string::npos) list = text.size();
  std::string before = text.substr(0, list);
  if (!before.empty() && before.back() != '\n') before += '\n';
  return before + line + text.substr(list);
}

// The text with `key` set to `value`, laid out as xscreensaver writes it.
std::string SetKey(const std::string& text, const char* key, const std::string& value) {
  size_t after;
  size_t at = FindKey(text, &after, key);
  std::string blanks = strlen(key) + 1 < 8 ? "\t\t" : "\t";
  if (at == std::string::npos) return ReplaceKeyLine(text, key, key + (":" + blanks) + value + "\n");
  // The blanks the line has stay, so that setting the old value back gives
  // the old line.
  size_t end = LineEnd(text, at);
  if (end > after && text[end - 1] == '\n') --end;
  size_t start = after;
  while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
  return text.substr(0, start) + (start == after ? blanks : "") + value + text.substr(end);
}

// The number "selected:" holds; false when there is none.
bool SelectedIndex(const std::string& text, long* index) {
  size_t after;
  if (FindKey(text, &after, kSelected) == std::string::npos) return false;
  const char* start = text.c_str() + after;
  char* end = nullptr;
  *index = strtol(start, &end, 10);
  return end != start;
}

// The text with "selected:" moved by `delta` when it names a place at or
// behind `from`.
std::string MoveSelected(const std::string& text, long from, long delta) {
  long index;
  if (!SelectedIndex(text, &index) || index < from) return text;
  return SetKey(text, kSelected, std::to_string(index + delta));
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

// The programs of the list, blank lines left out: the key's value with its
// continuations joined, cut at each "\n".
std::vector<std::string> Programs(const std::string& text) {
  std::vector<std::string> programs;
  size_t after;
  size_t at = FindKey(text, &after);
  if (at == std::string::npos) return programs;
  std::string value;
  for (size_t from = after;;) {
    size_t end = LineEnd(text, at);
    bool continued = Continues(text, at, end);
    size_t last = end;
    if (last > from && text[last - 1] == '\n') --last;
    if (continued) --last;
    value += text.substr(from, last - from);
    if (!continued || end >= text.size()) break;
    at = from = end;
  }
  for (size_t start = 0; start <= value.size();) {
    size_t cut = value.find("\\n", start);
    if (cut == std::string::npos) cut = value.size();
    std::string program = value.substr(start, cut - start);
    if (program.find_first_not_of(" \t") != std::string::npos) programs.push_back(program);
    start = cut + 2;
  }
  return programs;
}

}  // namespace

int XscreensaverProgramIndex(const std::string& text, const std::string& command) {
  std::vector<std::string> programs = Programs(text);
  for (size_t i = 0; i < programs.size(); ++i)
    if (RunsCommand(programs[i], command)) return int(i);
  return -1;
}

std::string SelectXscreensaverProgram(const std::string& text, int index) {
  return SetKey(SetKey(text, kMode, "one"), kSelected, std::to_string(index));
}

std::string AddXscreensaverProgram(const std::string& text, const std::string& command) {
  if (XscreensaverProgramIndex(text, command) >= 0) return text;
  size_t after;
  size_t key = FindKey(text, &after);
  std::string added;
  if (key == std::string::npos) {
    added = text;
    if (!added.empty() && added.back() != '\n') added += '\n';
    added += kKey + (":\\\n" + EntryLine(command)) + "\n";
  } else {
    added = text.substr(0, after) + "\\\n" + EntryLine(command) + text.substr(after);
  }
  return MoveSelected(added, 0, 1);
}

std::string RemoveXscreensaverProgram(const std::string& text, const std::string& command, const std::string* backup) {
  int place = XscreensaverProgramIndex(text, command);
  size_t after;
  size_t key = FindKey(text, &after);
  if (place < 0 || key == std::string::npos) return text;
  std::string removed = text;
  // As added: at the key, or behind the entries of savers added later.
  std::string ours = "\\\n" + EntryLine(command);
  size_t added = text.find(ours, after);
  if (added != std::string::npos) {
    removed = text.substr(0, added) + text.substr(added + ours.size());
  } else {
    // Rewritten by xscreensaver: drop the continued line that runs the command.
    size_t at = LineEnd(text, key);
    bool continued = Continues(text, key, at);
    while (continued && at < text.size()) {
      size_t end = LineEnd(text, at);
      continued = Continues(text, at, end);
      if (continued && RunsCommand(text.substr(at, end - at), command)) {
        removed = text.substr(0, at) + text.substr(end);
        break;
      }
      at = end;
    }
    if (removed == text) return text;
  }
  // A list the entry came with goes with it.
  size_t list = FindKey(removed, &after);
  if (backup != nullptr && FindKey(*backup, &after) == std::string::npos && Programs(removed).empty() &&
      removed.compare(list, strlen(kBareList), kBareList) == 0)
    removed.erase(list, strlen(kBareList));
  long selected;
  if (backup == nullptr || !SelectedIndex(removed, &selected) || selected != place)
    return MoveSelected(removed, place + 1, -1);
  // The program shown goes: the choice the file had before glimmerkit, its
  // place moved behind the entries of other savers still at the list's head.
  const std::string& original = *backup;
  removed =
      ReplaceKeyLine(ReplaceKeyLine(removed, kMode, KeyLine(original, kMode)), kSelected, KeyLine(original, kSelected));
  long others = long(Programs(removed).size()) - long(Programs(original).size());
  return others > 0 ? MoveSelected(removed, 0, others) : removed;
}

std::string XscreensaverFilePath() {
  const char* home = getenv("HOME");
  return std::string(home != nullptr && *home != '\0' ? home : ".") + "/.xscreensaver";
}

namespace {

// Reads the regular file at `path`: false with `error` when it cannot;
// `there` false (and true returned) when it is missing.
bool ReadSettings(const std::string& path, std::string* text, bool* there, mode_t* mode, std::string* error) {
  *there = false;
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return true;
    return *error = path + ": " + strerror(errno), false;
  }
  if (!S_ISREG(info.st_mode)) return *error = path + ": not a regular file", false;
  if (mode != nullptr) *mode = info.st_mode & 07777;
  std::ifstream in(path, std::ios::binary);
  if (!in) return *error = "cannot read " + path + ": " + strerror(errno), false;
  text->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return *error = "cannot read " + path, false;
  *there = true;
  return true;
}

// True when a program of the list runs a saver glimmerkit installed: a
// link NAME.scr run with --root, as XscreensaverCommand writes it.
bool HoldsInstalledSaver(const std::string& text) {
  for (const std::string& program : Programs(text))
    if (program.find(".scr --root") != std::string::npos) return true;
  return false;
}

}  // namespace

bool EditXscreensaverFile(const std::string& given, const std::string& command, XscreensaverEdit edit, bool* changed,
                          std::string* error) {
  *changed = false;
  std::string path;
  if (!FollowLinks(given, &path, error)) return false;
  // One edit at a time, from reading the file to writing it: savers
  // installed or uninstalled at once each keep their change.
  SaverLock lock;
  if (!lock.TakeFile(given + ".glimmerkit-lock", error)) return false;
  // What the file was before the first install: its bytes in the backup,
  // or, where there was no file, the mark that glimmerkit made it. Either
  // is written once, by the install that finds neither, and goes with the
  // uninstall that gives the file back.
  std::string text, original, backupPath = given + ".glimmerkit-backup", madePath = given + ".glimmerkit-made";
  mode_t mode = 0644;
  bool there, backedUp;
  if (!ReadSettings(path, &text, &there, &mode, error) ||
      !ReadSettings(backupPath, &original, &backedUp, nullptr, error))
    return false;
  struct stat info;
  bool made = !backedUp && lstat(madePath.c_str(), &info) == 0;
  bool recorded = backedUp || made;
  std::error_code ignored;
  auto forgetOriginal = [&]() {
    std::filesystem::remove(backupPath, ignored);
    std::filesystem::remove(madePath, ignored);
  };
  if (!there && edit == XscreensaverEdit::kRemove) {
    // Gone as it was before glimmerkit made it: nothing to give back.
    if (made) forgetOriginal();
    return true;
  }
  std::string edited;
  if (edit == XscreensaverEdit::kRemove) {
    edited = RemoveXscreensaverProgram(text, command, recorded ? &original : nullptr);
  } else {
    edited = AddXscreensaverProgram(text, command);
    if (edit == XscreensaverEdit::kAddSelect)
      edited = SelectXscreensaverProgram(edited, XscreensaverProgramIndex(edited, command));
  }
  if (edited == text && there) return true;
  if (edit != XscreensaverEdit::kRemove) {
    // The original is kept before the file first changes, never a later state.
    if (!recorded) {
      if (there && !ReplaceFile(backupPath, text, mode, error, true)) return false;
      if (!there && !ReplaceFile(madePath, "", 0644, error)) return false;
    }
  } else if (recorded && edited == original) {
    // The last saver's entry: the file as it was, or no file.
    if (backedUp && !ReplaceFile(path, edited, mode, error, true)) return false;
    if (made && unlink(path.c_str()) != 0) return *error = "cannot remove " + path + ": " + strerror(errno), false;
    forgetOriginal();
    return *changed = true;
  } else if (recorded && !HoldsInstalledSaver(edited)) {
    // No saver of glimmerkit's is left, but the file was changed since
    // (xscreensaver's settings program rewrites it): it stays as it is now.
    if (!ReplaceFile(path, edited, mode, error, true)) return false;
    forgetOriginal();
    return *changed = true;
  }
  if (!ReplaceFile(path, edited, mode, error, there)) return false;
  return *changed = true;
}
