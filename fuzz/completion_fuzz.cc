// File-name completion on hostile names: the parts of a name put together
// give the name again, and completion takes each part from the first
// candidate that has it.
#include <string>

#include "common/console/completion.h"
#include "fuzz/fuzzinput.h"

namespace dlr {
namespace {

std::string joined(const PathParts& p) { return p.drive + p.directory + p.name + p.extension; }

}  // namespace
}  // namespace dlr

/// Input: the typed answer, the current or environment value and the
/// default, each of them absent when empty.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dlr;
  std::vector<std::string> parts = fuzz::splitparts(data, size, 3);
  auto given = [](const std::string& s) {
    return s.empty() ? std::nullopt : std::optional<std::string>(s);
  };
  std::optional<std::string> primary = given(parts[0]), secondary = given(parts[1]);
  const std::string& deflt = parts[2];

  for (const std::string& s : parts) {
    PathParts p = splitpath(s);
    fuzz::check(joined(p) == s, "the parts make up the name");
    fuzz::check(p.extension.empty() || p.extension[0] == '.', "an extension starts at its dot");
    fuzz::check(mergepath(s, "") == s && mergepath("", s) == s,
                "merging with nothing keeps a name");
  }

  std::string done = completename(primary, secondary, deflt);
  PathParts a = splitpath(parts[0]), b = splitpath(parts[1]), c = splitpath(deflt);
  auto pick = [](const std::string& x, const std::string& y, const std::string& z) {
    return !x.empty() ? x : !y.empty() ? y : z;
  };
  // A ':' anywhere but after a drive letter can make a merged name split
  // with another drive (a directory "\" and a name ":" read as drive "\:"),
  // so the parts are compared only for names without one.
  auto plain = [](const PathParts& p) {
    return (p.directory + p.name + p.extension).find(':') == std::string::npos;
  };
  std::string expect = pick(a.drive, b.drive, c.drive) +
                       pick(a.directory, b.directory, c.directory) + pick(a.name, b.name, c.name) +
                       pick(a.extension, b.extension, c.extension);
  if (plain(a) && plain(b) && plain(c))
    fuzz::check(done == expect, "each part from the first candidate that gives it");
  (void)barefilename(parts[0]);
  return 0;
}
