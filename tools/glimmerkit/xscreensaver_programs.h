// The saver's entry in the `programs:` list of xscreensaver's settings file
// (~/.xscreensaver). The list is one X resource whose value runs over
// continued lines, one program a line, each ending in "\n\"; its key is
// "programs:" or, written as a resource, "*programs:" and the like. The
// entry goes right behind the key, so that every other byte of the file
// stays as it was and removing the entry gives the file back byte for byte.
#pragma once

#include <string>

// The file's text with the entry for `command` added; `text` itself when an
// entry for `command` is there already.
std::string AddXscreensaverProgram(const std::string& text, const std::string& command);

// The file's text without the entry for `command` (the one added above, or
// a line that xscreensaver's own settings program rewrote); `text` itself
// when there is none.
std::string RemoveXscreensaverProgram(const std::string& text, const std::string& command);

// Edits the file at `path` (HOME's .xscreensaver unless given): the new text
// replaces it whole, after the old text went to PATH.glimmerkit-backup. A
// missing file is made with the list alone. When `path` is a symbolic link,
// the file it leads to is edited and the link stays. `changed` says whether the file
// was written. False with `error` when the file cannot be read or written.
bool EditXscreensaverFile(const std::string& path, const std::string& command, bool add, bool* changed,
                          std::string* error);

// ~/.xscreensaver.
std::string XscreensaverFilePath();
