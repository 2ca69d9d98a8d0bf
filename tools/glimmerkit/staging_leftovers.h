// What an install of a saver that was cut off (killed, the machine gone
// down) left in the folder of installed savers: its staging folder
// .NAME.install-XXXXXX, and the saver it had moved aside, .NAME.replaced-XXXXXX.
// Only called with the saver's lock held: no install of NAME is under way
// then, so every such folder is a leftover.
#pragma once

#include <filesystem>
#include <string>

// Removes the staging folders of NAME, and puts a saver moved aside back in
// its place when that is empty (else removes it). Only real folders of this
// user with exactly those names are touched, and symbolic links inside them
// are removed, never followed. Returns how many leftovers were dealt with.
int CleanStagingLeftovers(const std::filesystem::path& savers, const std::string& name);

// Removes what a cut-off run left in `folder` under names ".NAME.KIND-" and
// six characters: folders (with what they hold, links removed, never
// followed) and files of this user. Only called with the lock of NAME held.
// Returns how many were removed.
int RemoveLeftovers(const std::filesystem::path& folder, const std::string& name, const char* kind);
