// How pack stores the text it is given (name, description, banner). Engines
// of this kind read Windows-1252, so text whose every character has a 1252
// byte is stored in 1252 and reads right in any of them; other text
// (Cyrillic, CJK, ...) is stored as UTF-8, which this engine shows as such.
#pragma once

#include <string>

// The bytes to store for `given`, which is UTF-8 (a terminal's argument or a
// text file). Bytes that are not UTF-8 are taken as already meant for the
// package and stored as they are. Text whose 1252 form would itself read as
// UTF-8 ("Ã©" is C3 A9 in 1252, which is "é" in UTF-8) is stored as UTF-8
// so that it shows as given.
std::string PackageTextBytes(const std::string& given);
