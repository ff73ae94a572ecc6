// DLRSCAN: disk images, block devices and folders added to a catalogue.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/catalogue/catalogue.h"
#include "common/catalogue/sources.h"
#include "common/disks/contents.h"
#include "common/platform/host.h"

namespace dlr {

constexpr std::string_view ScanTitle = "DLRSCAN - DISKLORE disk cataloguing utility version 1.0";
constexpr std::string_view ScanDate = "December 25, 2026";

constexpr std::string_view ScanUsage =
    "Usage: dlrscan [-c CATALOGUE] [--name VOLUME] [--partition N] [--replace]\n"
    "               [--arc | --no-arc] [--split] [--quiet] [--files-from FILE [-0]]\n"
    "               SOURCE...\n"
    "Adds disks to a DISKLORE catalogue. A SOURCE is a FAT12 or FAT16 disk image\n"
    "(raw sectors, ImageDisk .IMD), an ISO 9660 .iso, a block device, a folder,\n"
    "or an archive (.zip, .7z, .tar, .gz ...): a disk for each image in it, or\n"
    "one disk for an archive of plain files. Where each disk came from is kept\n"
    "beside the catalogue, in NAME.SRC (see dlrscan(1)).\n"
    "  -c, --catalogue FILE  the catalogue (default: DLRIDIR, else DISKLORE.DIR;\n"
    "                        a folder: DISKLORE.DIR in it); a new one gets a\n"
    "                        configuration and a printer definition beside it\n"
    "  -n, --name VOLUME     the volume name of a disk without a label\n"
    "  -p, --partition N     the partition of a hard disk image: 1-4 primary,\n"
    "                        5 and up logical (default: the first FAT one)\n"
    "  -r, --replace         catalogue a disk again in its place, with its comments\n"
    "      --arc, --no-arc   list the members of .ARC archives, or not (default:\n"
    "                        the configuration's extractArc; listed without one)\n"
    "      --split           when the catalogue is full, write it and go on into\n"
    "                        NAME2.DIR, NAME3.DIR ... (existing ones filled up)\n"
    "      --files-from FILE the sources named in FILE (\"-\": standard input), one\n"
    "                        a line, or separated by NUL bytes with -0 (--null)\n"
    "  -q, --quiet           no summary lines and no progress\n"
    "  -h, --help            this text (--version: the version)\n"
    "Exit status: 0 when every source was added, 1 when one could not be or\n"
    "the catalogue was not changed, 2 for a wrong command line.\n";

/// What the command line asks for.
struct ScanOptions {
  std::optional<std::string> catalogue;
  /// The volume name for disks without a label, already in DOS form.
  std::optional<std::string> name;
  /// The partition of hard disk images to read, as Linux numbers them; 0
  /// for the first FAT12 or FAT16 one.
  unsigned partition = 0;
  bool replace = false;
  bool quiet = false;
  /// --arc or --no-arc: .ARC members listed or not, whatever the
  /// configuration says.
  std::optional<bool> arc;
  /// --files-from: a file naming sources ("-": standard input), one a line,
  /// or separated by NUL bytes with -0.
  std::optional<std::string> filesFrom;
  bool nulSeparated = false;
  /// --split: a full catalogue is written and the run goes on into the next
  /// one (NAME2.DIR, NAME3.DIR ...).
  bool split = false;
  std::vector<std::string> sources;
};

/// Reads the arguments after the program name. Returns an empty text, or
/// what is wrong with them (the run then ends with status 2).
std::string parsescanoptions(const std::vector<std::string>& args, ScanOptions& opts);

/// Reads one source at a DOS-style or host name: a disk image (FAT, ImageDisk
/// or ISO 9660), a block device, a folder, or an archive (of disk images, or
/// of plain files as one disk). Each disk it gives starts as a copy of
/// `blank`; `partition` is the partition of a hard disk image to read (0:
/// the first FAT one). An empty text, or why the source cannot be
/// catalogued (it then gives no disk).
std::string scansource(CommandHost& host, const std::string& source, const DiskContents& blank,
                       SourceDisks& out, unsigned partition = 0);

/// A catalogue's sources file as a save writes it.
struct SourcesToWrite {
  std::string name;
  std::vector<DiskSource> lines;
};

/// Writes the catalogue to the file `name` in place of what is there, by
/// the safe replacement of the host (Replacement), keeping the old file as
/// its .BAK when `backup` (beside the file a link names, for a link); with
/// `sources`, its sources file the same way (without a backup), both
/// written whole before either takes its name. An empty text, or what
/// failed; the files and the .BAK are then as they were and no temporary
/// file is left, unless the catalogue took its name and only the sources
/// file could not (the message says so).
std::string writecataloguefile(Files& files, const Catalogue& cat, const std::string& name,
                               bool backup, const SourcesToWrite* sources = nullptr);

/// The whole run; returns the exit status.
int runscan(CommandHost& host, const ScanOptions& opts);

/// The command line (the arguments after the program name) read and run:
/// the exit status, 2 with a message for a wrong command line.
int scanmain(CommandHost& host, const std::vector<std::string>& args);

}  // namespace dlr
