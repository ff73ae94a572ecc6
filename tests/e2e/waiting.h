// Waiting for a program to wait: a question counts as asked once the cursor
// stands behind it, so that keys typed then are not lost to a flush of the
// type-ahead or read by the question before.
#pragma once

#include <string>
#include <string_view>

#include "tests/e2e/pty.h"

namespace dlr::e2e {

/// Pumps until the question is shown with the cursor behind it (on a
/// default answer shown there, if any), or at the start of the next line
/// for a question answered below it; false at the deadline.
inline bool waitingat(PtyProcess& term, std::string_view question, int timeoutms = 10000) {
  const std::string_view text = trimright(question);
  return term.waituntil(
      [&] {
        int r = term.screen.cursorrow(), c = term.screen.cursorcol();
        std::string row = term.screen.row(r);
        size_t at = row.rfind(text);
        if (at != std::string::npos) return c >= static_cast<int>(at + text.size());
        return r > 0 && c == 0 && row.empty() && term.screen.row(r - 1).ends_with(text);
      },
      timeoutms);
}

}  // namespace dlr::e2e
