// mkcatalogue DESCRIPTION OUTPUT: writes the catalogue database file a
// description stands for (the language is in fixture.h and README.md).
// "-" reads the description from standard input or writes the catalogue to
// standard output.
#include <cstdio>
#include <string>

#include "common/platform/host.h"
#include "tools/fixture.h"

namespace {

constexpr const char* Usage = "usage: mkcatalogue DESCRIPTION OUTPUT   (\"-\" for standard input or output)\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--help") {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (argc != 3) {
    std::fputs(Usage, stderr);
    return 2;
  }
  std::string input = argv[1], output = argv[2];
  if (input == "-") input = "/dev/stdin";
  if (output == "-") output = "/dev/stdout";

  auto files = dlr::makehostfiles([](const std::string&) { return std::optional<std::string>(); });
  auto in = files->open(input, dlr::OpenMode::ReadBinary);
  if (!in) {
    std::fprintf(stderr, "mkcatalogue: cannot open %s\n", argv[1]);
    return 1;
  }
  std::string description;
  char buf[4096];
  while (size_t n = in->read(buf, sizeof buf)) description.append(buf, n);
  bool readerror = in->error();
  in->close();
  if (readerror) {
    std::fprintf(stderr, "mkcatalogue: cannot read %s\n", argv[1]);
    return 1;
  }

  std::string error;
  std::string bytes = dlr::buildcatalogue(description, &error);
  if (error.empty()) dlr::writefixturefile(output, bytes, &error);
  if (!error.empty()) {
    std::fprintf(stderr, "mkcatalogue: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
