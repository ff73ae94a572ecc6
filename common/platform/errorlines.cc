/*
 * Builds a message's prefixed lines as one string, then hands it to the host's standard error in a
 * single puttext and flush, so a usage error and its hint go out together.
 */
#include "common/platform/errorlines.h"

#include <string>

#include "common/util/cp437.h"

namespace dlr {

namespace {

std::string errorlines(std::string_view program, std::string_view text) {
  std::string lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    // Without a further newline, end is npos and substr takes the rest: "a\n\nb" from DLRFIND
    // becomes "DLRFIND: a" and "DLRFIND: b".
    std::string_view line = text.substr(0, end);
    if (!line.empty()) {
      lines.append(program);
      lines += ": ";
      appendterminaltext(lines, line);
      lines += '\n';
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

void puterror(CommandHost& host, const std::string& lines) {
  Stream& err = host.standarderror();
  err.puttext(lines);
  err.flush();
}

}  // namespace

void tellerror(CommandHost& host, std::string_view program, std::string_view text) {
  puterror(host, errorlines(program, text));
}

void tellusageerror(CommandHost& host, std::string_view program, std::string_view error) {
  puterror(host, errorlines(program, error) + "Try '" + std::string(program) +
                     " --help' for more information.\n");
}

}  // namespace dlr
