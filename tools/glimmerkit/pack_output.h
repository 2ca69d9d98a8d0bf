// Where pack writes, checked before any picture is read: the package -o
// names and the set folder beside it may only replace a package and a set
// an earlier pack made, never a photo or other data (unless told to with
// --force), and the package may not be named like its own set folder.
#pragma once

#include <string>
#include <vector>

// False, with `error` saying why, when writing `output` (and its set
// folder) would destroy something that is not a package: one of the
// `pictures`, a file that is no package, a set folder holding other files.
// `force` lets pack write over them; a package named like its set folder
// is refused even then, since the set would replace the package.
bool CheckPackOutput(const std::string& output, const std::vector<std::string>& pictures, bool force,
                     std::string* error);
