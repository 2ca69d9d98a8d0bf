// The saver's entry in the `programs:` list of xscreensaver's settings file
// (~/.xscreensaver). The list is one X resource whose value runs over
// continued lines, one program a line, each ending in "\n\"; its key is
// "programs:" or, written as a resource, "*programs:" and the like. The
// entry goes right behind the key, so that every other byte of the file
// stays as it was and removing the entry gives the file back byte for byte.
//
// The daemon shows one program when "mode:" is "one": the one whose place
// in the list (from 0) "selected:" gives. The entry at the list's head moves
// every other program one place down, so "selected:" moves with it both
// ways, and the user's choice stays the program it was.
#pragma once

#include <string>

// The place (from 0) of the program that runs `command` in the list, blank
// lines not counted; -1 when it is not there.
int XscreensaverProgramIndex(const std::string& text, const std::string& command);

// The text with "mode:" set to "one" and "selected:" to `index`; a setting
// that is missing is added in front of the list.
std::string SelectXscreensaverProgram(const std::string& text, int index);

// The file's text with the entry for `command` added; `text` itself when an
// entry for `command` is there already.
std::string AddXscreensaverProgram(const std::string& text, const std::string& command);

// The file's text without the entry for `command` (the one added above, or
// a line that xscreensaver's own settings program rewrote); `text` itself
// when there is none. When the entry was the program shown, "mode:" and
// "selected:" become what they are in `backup` (the file before the first
// install), when there is one.
std::string RemoveXscreensaverProgram(const std::string& text, const std::string& command,
                                      const std::string* backup = nullptr);

// What to do to the file.
enum class XscreensaverEdit {
  kAdd,        // add the entry
  kAddSelect,  // add the entry and make it the program the daemon shows
  kRemove,     // remove the entry
};

// Edits the file at `path` (HOME's .xscreensaver unless given), holding the
// lock PATH.glimmerkit-lock from reading to writing; the new text replaces
// it whole and at once (a temporary file renamed over it), keeping its mode. The first edit records the file as
// it was: its bytes in PATH.glimmerkit-backup, or, when there was none, the
// empty mark PATH.glimmerkit-made; later edits leave that record alone, so
// it always tells the file from before glimmerkit touched it, whichever
// savers come and go. Removing an entry that was the program shown gives
// back "mode:" and "selected:" as the record has them. Once the file is its
// record's twin again, it is given back (a file glimmerkit made goes) and the
// record goes; when no saver of glimmerkit's is left but the file differs
// (changed since by the user), the file stays as it is and the record goes.
// When `path` is a symbolic link, the file it leads to is edited and the link
// stays. `changed` says whether the file was written. False with `error`
// when the file cannot be read or written.
bool EditXscreensaverFile(const std::string& path, const std::string& command, XscreensaverEdit edit, bool* changed,
                          std::string* error);

// ~/.xscreensaver.
std::string XscreensaverFilePath();
