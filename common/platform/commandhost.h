// The real host of the command-line programs (DLRSCAN, DLRFIND).
#pragma once

#include <memory>

#include "common/platform/host.h"

namespace dlr {

/// The real host of a command-line program on the process's standard
/// streams.
std::unique_ptr<CommandHost> makecommandhost();

}  // namespace dlr
