// The saver executable's entry: everything, the command line included, is
// taken up again by SaverEntry, which ends the process itself.
#include "host/saver_host.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { SaverEntry(); }
