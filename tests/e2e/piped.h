// A program run with its standard streams on pipes instead of a terminal,
// as in a shell pipeline: what it wrote on each stream and how it ended.
#pragma once

#include <string>
#include <string_view>

#include "tests/e2e/pty.h"

namespace dlr::e2e {

struct PipedRun {
  Ending end;
  std::string out, err;
};

/// Runs the program as Launch says, standard input from /dev/null (or a
/// pipe that holds `input`, then ends), until it ends; a program still
/// running after timeoutms is killed (end.ended false). A program that
/// cannot be started exits 126 or 127.
PipedRun runpiped(const Launch& how, int timeoutms = 10000, std::string_view input = {});

}  // namespace dlr::e2e
