// Text the tool did not write itself (a package's banner, name and
// description, a file name found on disk) as it may go to a terminal.
#pragma once

#include <string>

// The text as UTF-8 for the terminal, its bytes read as the saver reads them
// (UTF-8 when valid, else Windows-1252). Control characters (which could
// carry escape sequences that retitle, clear or rewrite the terminal), DEL
// and the C1 range are written as \xNN, the quote and the backslash as \"
// and \\; everything else stays as it is.
std::string Shown(const std::string& text);
