// Work that must see the file modes as an ordinary user sees them: tests
// run as root here and in CI, and root reads a file of mode 000.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace dlr {

/// Runs `work` in a child process that has given up root for the user
/// nobody (as it is when not root) and returns the text it returned; none
/// when no such process can be made or it still may read what `probe`
/// names (a file of mode 000), `*why` then says why.
std::optional<std::string> rununprivileged(const std::function<std::string()>& work,
                                           const std::string& probe, std::string* why);

}  // namespace dlr
