// Text the tool did not write itself (a package's banner, name and
// description, a file name found on disk) as it may go to a terminal.
#pragma once

#include <string>

// Control bytes (which could carry escape sequences that retitle, clear or
// rewrite the terminal), DEL and the C1 range are written as \xNN, the quote
// and the backslash as \" and \\; everything else stays as it is.
std::string Shown(const std::string& text);
