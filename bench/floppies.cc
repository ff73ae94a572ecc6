/*
 * Writes a floppy as text lines without random draws: names, dates and sizes follow from the
 * arguments and the line's index. The floppy number changes only the label and the days of files
 * and archives.
 */
#include "bench/floppies.h"

#include <cstdio>

namespace dlr {

// The files share four fifths of the disk: ten on 160K get a room of 13107 bytes each.
std::string benchfloppy(int n, unsigned kb, int files, int folders, int members) {
  // Bytes left for each file, so that the disk is nearly full.
  const long room = static_cast<long>(kb) * 1024 * 8 / 10 / (files > 0 ? files : 1);
  std::string d = "image " + std::to_string(kb) + " label=DISK" + std::to_string(n) + "\n";
  char line[160];
  for (int f = 0; f < folders; ++f) {
    std::snprintf(line, sizeof line, "dir \\DIR%02d date=03/%02d/88 time=12:%02d:00\n", f,
                  f % 28 + 1, f % 60);
    d += line;
  }
  for (int k = 0; k < files; ++k) {
    // Files go round the folders in turn, numbered with two digits to match the dir lines above.
    std::string folder =
        folders ? "\\DIR" + std::string(k % folders < 10 ? "0" : "") + std::to_string(k % folders)
                : "";
    const int day = (n + k) % 28 + 1, hour = k % 24;
    // The last of every ten is an archive, so fewer than ten files give none.
    if (k % 10 == 9) {
      std::snprintf(line, sizeof line, "arc %s\\PACK%04d.ARC date=04/%02d/88 time=%02d:00:00\n",
                    folder.c_str(), k, day, hour);
      d += line;
      // Members split one file's room: five get 2621 bytes each.
      for (int m = 0; m < members; ++m) {
        std::snprintf(line, sizeof line,
                      "member M%06d.DAT size=%ld date=02/%02d/88 time=%02d:30:00\n", m,
                      room / (members > 0 ? members : 1), m % 28 + 1, m % 24);
        d += line;
      }
      continue;
    }
    // Sizes vary between about half the room and all of it: file 3 of room 13107 has 13107 - 111 =
    // 12996 bytes.
    std::snprintf(line, sizeof line,
                  "file %s\\FILE%04d.%s size=%ld date=05/%02d/87 time=%02d:15:30\n", folder.c_str(),
                  k, k % 3 ? "TXT" : "EXE", room - (k * 37) % (room / 2 + 1), day, hour);
    d += line;
  }
  return d;
}

std::string fullfloppy() { return benchfloppy(1, 1440, 120, 6, 20); }

}  // namespace dlr
