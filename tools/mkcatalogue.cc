// mkcatalogue DESCRIPTION OUTPUT: writes the catalogue database file a
// description stands for (the language is in fixture.h and README.md).
// "-" reads the description from standard input or writes the catalogue to
// standard output.
#include "tools/fixture.h"

namespace {

constexpr const char* Usage =
    "usage: mkcatalogue DESCRIPTION OUTPUT   (\"-\" for standard input or output)\n";

}  // namespace

int main(int argc, char** argv) {
  return dlr::runfixturetool(argc, argv, "mkcatalogue", Usage, dlr::buildcatalogue);
}
