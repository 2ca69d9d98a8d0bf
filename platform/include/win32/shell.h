// shell services of the layer.
#pragma once

#include "win32/types.h"

// Error results of ShellExecuteA (32 or less is a failure).
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// "open" (or a null operation) hands `file`, a web address or a path, to the
// desktop's opener (xdg-open) as its one argument; no shell reads it. The
// result is above 32 when the opener ran and succeeded (or is still working
// after a short wait); SE_ERR_FNF when there is no opener, SE_ERR_NOASSOC
// when it reports failure, SE_ERR_ACCESSDENIED for an address that begins
// with '-' or holds a control character (it is refused without starting
// anything). Parameters, the folder, the owner and the show command are not
// used by the opener.
HINSTANCE WINAPI ShellExecuteA(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
                               int show);
