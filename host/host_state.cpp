// The saver host's state, one record per process, with its values at start
// (the defaults of SaverHost).
#include "host/saver_host.h"

SaverHost saverHost;
