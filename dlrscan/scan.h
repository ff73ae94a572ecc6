// DLRSCAN: disk images, block devices and folders added to a catalogue.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/catalogue/catalogue.h"
#include "common/platform/host.h"
#include "dlrscan/contents.h"

namespace dlr {

constexpr std::string_view ScanTitle = "DLRSCAN - DISKLORE disk cataloguing utility version 1.0";
constexpr std::string_view ScanDate = "December 25, 2026";

constexpr std::string_view ScanUsage =
    "Usage: dlrscan [-c CATALOGUE] [--name VOLUME] [--replace] [--arc | --no-arc]\n"
    "               [--quiet] SOURCE...\n"
    "Adds disks to a DISKLORE catalogue. A SOURCE is a disk image or a block\n"
    "device with a FAT12 or FAT16 file system (or a partition table that holds\n"
    "one), or a folder that stands for a disk.\n"
    "\n"
    "  -c, --catalogue FILE  the catalogue (default: DLRIDIR, else DISKLORE.DIR;\n"
    "                        a folder: DISKLORE.DIR in it); created when it does\n"
    "                        not exist, with a configuration and a printer\n"
    "                        definition beside it where there are none\n"
    "  -n, --name VOLUME     the volume name of a disk without a label\n"
    "                        (default: the source's name)\n"
    "  -r, --replace         catalogue a disk whose volume name is in the\n"
    "                        catalogue again in its place, keeping its comments\n"
    "      --arc, --no-arc   list the members of .ARC archives, or not (the\n"
    "                        archives are recorded either way); by default\n"
    "                        as the configuration's extractArc says, listed\n"
    "                        without a configuration file\n"
    "  -q, --quiet           no summary lines and no progress\n"
    "  -h, --help            this text\n"
    "      --version         the version\n"
    "\n"
    "Exit status: 0 when every source was added, 1 when one could not be or\n"
    "the catalogue was not changed, 2 for a wrong command line.\n";

/// What the command line asks for.
struct ScanOptions {
  std::optional<std::string> catalogue;
  /// The volume name for disks without a label, already in DOS form.
  std::optional<std::string> name;
  bool replace = false;
  bool quiet = false;
  /// --arc or --no-arc: .ARC members listed or not, whatever the
  /// configuration says.
  std::optional<bool> arc;
  std::vector<std::string> sources;
};

/// Reads the arguments after the program name. Returns an empty text, or
/// what is wrong with them (the run then ends with status 2).
std::string parsescanoptions(const std::vector<std::string>& args, ScanOptions& opts);

/// Reads one source (image, device or folder at a DOS-style or host name)
/// into `out`; an empty text, or why it cannot be catalogued. `base` gets
/// the name a volume without a label takes from the source.
std::string scansource(CommandHost& host, const std::string& source, DiskContents& out, std::string& base);

/// Writes the catalogue to the file `name` in place of what is there, by
/// the safe replacement of the host (Replacement), keeping the old file as
/// its .BAK when `backup` (beside the file a link names, for a link). An
/// empty text, or what failed; the file and its .BAK are then as they were
/// and no temporary file is left.
std::string writecataloguefile(Files& files, const Catalogue& cat, const std::string& name, bool backup);

/// The whole run; returns the exit status.
int runscan(CommandHost& host, const ScanOptions& opts);

/// The command line (the arguments after the program name) read and run:
/// the exit status, 2 with a message for a wrong command line.
int scanmain(CommandHost& host, const std::vector<std::string>& args);

}  // namespace dlr
