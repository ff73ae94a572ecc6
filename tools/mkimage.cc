// mkimage DESCRIPTION OUTPUT: writes the FAT12 floppy image a description
// stands for (the language is in diskimage.h and README.md). "-" reads the
// description from standard input or writes the image to standard output.
#include "tools/diskimage.h"
#include "tools/fixture.h"

namespace {

constexpr const char* Usage =
    "usage: mkimage DESCRIPTION OUTPUT   (\"-\" for standard input or output)\n";

}  // namespace

int main(int argc, char** argv) {
  return dlr::runfixturetool(argc, argv, "mkimage", Usage, dlr::builddiskimage);
}
