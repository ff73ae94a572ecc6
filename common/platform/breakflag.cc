// The real host's break flag, raised from the program (a Ctrl-C read as a
// key) as the SIGINT handler raises it.
#include "common/platform/host.h"
#include "common/platform/terminal.h"

namespace dlr {

void Host::raisebreak() { dlr::raisebreak(); }

}  // namespace dlr
