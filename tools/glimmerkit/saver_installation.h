// Where an installed saver lives: its package and songs in
// <data root>/vantrel/ssavers/NAME/, where the engine looks first, and the
// link NAME.scr to the engine in a folder of programs (~/.local/bin unless
// told otherwise). The engine finds the package from the link's name.
#pragma once

#include <filesystem>
#include <string>

// A NAME that is a plain file name in every place it goes: the folder, the
// package, the link and a command line in ~/.xscreensaver. Letters, digits,
// '_', '-', '+' and '.', starting with a letter or digit, at most 64 bytes.
// A refused name's `why` names each character that is not allowed.
bool IsSafeSaverName(const std::string& name, std::string* why);

// A package file's name (UTF-8, or else Windows-1252 bytes) made a saver
// name: the accented Latin letters of Windows-1252 lose their marks ("été"
// is "ete", "Straße" "Strasse"); any other character is left, in UTF-8, for
// IsSafeSaverName to name.
std::string AsciiSaverName(const std::string& name);

// <data root>/vantrel/ssavers, the data root as the engine sees it.
std::filesystem::path InstalledSaversFolder();

// ~/.local/bin.
std::filesystem::path DefaultProgramsFolder();

// The engine to link to: `given` when not empty, else glimmer-saver beside
// this program (or built with it, when it runs from the build tree), else on
// PATH. Absolute; empty with `error` when none is found.
std::filesystem::path FindSaverEngine(const std::string& given, std::string* error);

// True when `link` is a symbolic link to `engine` (when not empty) or to a
// program named glimmer-saver anywhere, there or not: a link install made,
// perhaps to an engine since moved. Anything else at NAME.scr belongs to
// someone else: install replaces it and uninstall removes it only when
// forced.
bool IsEngineLink(const std::filesystem::path& link, const std::filesystem::path& engine);

// Reads the options of a command whose only option is --bin-dir DIR (and
// --help, which calls `help`): the folder of links, absolute, in `binFolder`.
// Returns -1 to go on, else the exit code to end with; optind is left at
// the first argument.
int ParseBinFolderOption(const char* command, int argc, char** argv, void (*help)(),
                         std::filesystem::path* binFolder);

// The command by which xscreensaver runs the saver behind `link`.
std::string XscreensaverCommand(const std::filesystem::path& link);

// The name the saver gives its settings key: the package's name as the
// engine reads it (up to its first NUL, at most its longest); empty when the
// package cannot be read.
std::string SettingsNameOf(const std::filesystem::path& package);
