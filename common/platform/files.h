// The host's real file layer.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/platform/host.h"

namespace dlr {

/// Environment lookup as the host's file layer sees it (DLR_DRIVE_X).
using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

/// The host's real file layer: DOS-style names resolved on the Linux file
/// system, drives mapped through the environment.
std::unique_ptr<Files> makehostfiles(EnvLookup env);

}  // namespace dlr
