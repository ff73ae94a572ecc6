// DLRFIND: finds entries of a catalogue from the shell and exports them.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/commandhost.h"
#include "common/platform/host.h"
#include "common/platform/startup.h"
#include "dlrfind/find.h"

namespace {

constexpr std::string_view Usage =
    "Usage: dlrfind [-c CATALOGUE] [--disk PATTERN] [--comment TEXT]\n"
    "               [--category TEXT] [--arc] [--csv | --json] [--source]\n"
    "               [--extract DIR [--force]] [PATTERN...]\n"
    "Lists the entries of a DISKLORE catalogue whose file name matches one of\n"
    "the patterns (NAME.EXT with * and ?, as DLRLIST selects files: \"*.COM\",\n"
    "\"READ*.*\"; \"*\" is a name without extension), or every file without one.\n"
    "\n"
    "  -c CATALOGUE     the catalogue (default: DLRIDIR, then DISKLORE.DIR; a\n"
    "                   folder: DISKLORE.DIR in it; /dev/stdin reads a pipe);\n"
    "                   again for more, or a pattern: -c 'FLOPPIES*.DIR'\n"
    "  --disk PATTERN   only the disks whose volume name matches the pattern\n"
    "  --comment TEXT   only entries whose comment contains the text\n"
    "  --category TEXT  only entries whose category contains the text\n"
    "                   (case ignored; with either, disk and subdirectory\n"
    "                   comment entries are found too)\n"
    "  --arc            only .ARC files and their members\n"
    "  --csv            comma-separated values with a header row\n"
    "  --json           one JSON object per line\n"
    "  --source         where each entry's disk came from, as one more field\n"
    "                   (from the sources file beside the catalogue)\n"
    "  --extract DIR    copy the files found out of their disks' sources into\n"
    "                   DIR/VOLUME/PATH/NAME.EXT (an .ARC member: its .ARC\n"
    "                   file), never over a file that is there\n"
    "  --force          extract from sources that changed since they were\n"
    "                   catalogued, and files whose size changed\n"
    "  -h, --help       this text\n"
    "  --version        the version\n"
    "Fields: volume, path, name, size, date, time, archive, comment, category\n"
    "(CSV and JSON add the kind; the catalogue first when there are several),\n"
    "aligned on a terminal, else tab-separated. Date style and limits: from\n"
    "the configuration (DLRICNF, then DISKLORE.CNF).\n"
    "Exit status: 0 when an entry was found, 1 when none was, 2 on an error\n"
    "(with --extract also when a file found could not be extracted).\n";

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  dlr::FindArgs found = dlr::parsefindargs(args);
  if (found.info) {
    // The word answered is the one the reader found: a pattern or an
    // option's value that looks like one is not.
    std::string word = *found.info == dlr::InfoWord::Help ? "--help" : "--version";
    char* words[] = {argv[0], word.data(), nullptr};
    // Output that cannot be written is an error, status 2 as for a search.
    return *dlr::answerinfo(2, words, Usage, dlr::FindInfo) == 0 ? 0 : dlr::ErrorStatus;
  }
  std::unique_ptr<dlr::CommandHost> host = dlr::makecommandhost();
  // exitprogram ends the process without unwinding: the catalogue's
  // thousands of texts are not released one by one.
  dlr::Finder finder(*host);
  host->exitprogram(dlr::runfind(finder, found));
}
