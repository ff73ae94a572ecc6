// The catalogue the DLRFIND tests search: two disks, subdirectories, an
// .ARC file with members, disk and subdirectory comment entries, texts
// with commas, quotes and control bytes, bit-7 names, and dates that are
// no calendar dates.
#pragma once

#include <string>
#include <string_view>

#include "common/catalogue/catalogue.h"
#include "tests/support/fixtures.h"
#include "tests/support/memoryfiles.h"

namespace dlr {

constexpr std::string_view FindCatalogue = R"(
disk WORK total=362496 free=1024 date=03/27/88
subdir \UTIL label=util
subdir \GAMES label=games
diskcomment "Work disk, daily" category=Backup
dircomment util "Tools live here"
file COMMAND.COM size=25307 date=03/17/87 time=12:00:00 category=System
file README dir=util size=1200 date=02/29/88 time=23:59:58 comment="Read me \"first\""
file TOOLS.ARC dir=util size=40000 date=01/09/88 time=18:02:10 label=tools
file GREP.EXE member=tools size=9000 date=11/04/87 time=01:25:00 comment="Finds text" category=Utilities
file CRC.COM member=tools size=300
file PAC.EXE dir=games size=61234 comment="The game\tof\x1b[2Jmazes" category=Games
disk "G\x8EMES" label=second
file CHESS.EXE size=3000000000 date=12/31/99 time=08:00:00 comment=""
file ODD.DAT date=0 time=0
file LATE.DAT date=05/05/08 time=0xFFFF
file "\x81BER.TXT" comment="na\x8Bve?"
)";

/// The fixture catalogue (or another description) loaded as DLRFIND loads
/// it, in tables of 100 entries each.
struct LoadedCatalogue {
  explicit LoadedCatalogue(std::string_view description = FindCatalogue) {
    readfixture(cat, host, catalogue(description), 100, "FIND.DIR", host.memory);
  }
  MemoryHost host;
  Catalogue cat;
};

}  // namespace dlr
