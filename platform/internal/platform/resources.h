// The layer's side of declared resources: what the dialog manager and the
// icon calls need beyond FindResourceA and friends.
#pragma once

#include <cstdint>

#include "win32/resources.h"

namespace platform {

struct IconImage {
  int width = 0;
  int height = 0;
  const uint32_t* pixels = nullptr;  // 0xAARRGGBB, top row first
};

// The declared dialog template of a module, or null.
const DIALOG_TEMPLATE* FindDialogTemplate(HMODULE module, LPCSTR name, const DIALOG_CONTROL** controls,
                                          int* count);
// The declared icon of a module, or null.
const IconImage* FindDeclaredIcon(HMODULE module, LPCSTR name);
// Whether `module` is the module a declaration names (null: the program).
bool ModuleMatches(HMODULE module, LPCSTR declaredModule);

}  // namespace platform
