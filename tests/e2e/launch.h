// Starting a program in the pseudo-terminal from a test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/pty.h"

namespace dlr::e2e {

/// What every program's --version prints after its title and date lines:
/// the suite with the version the build gives it, then the licence.
inline const std::vector<std::string> SuiteLines = {
    "DISKLORE utilities " DLR_VERSION,
    "Free software under the MIT licence, without warranty of any kind."};

/// Starts the program on the terminal in the directory, with the arguments
/// and the file size limit as Launch takes them; false, with the test failed
/// and the reason told, when it cannot be started.
inline bool launched(PtyProcess& term, const std::string& program, const std::string& dir,
                     const std::vector<std::string>& args = {}, long fileSizeLimit = -1) {
  Launch how;
  how.program = program;
  how.args = args;
  how.dir = dir;
  how.fileSizeLimit = fileSizeLimit;
  std::string error;
  if (term.start(how, &error)) return true;
  ADD_FAILURE() << error;
  return false;
}

}  // namespace dlr::e2e
