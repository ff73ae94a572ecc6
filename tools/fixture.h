// The fixture writer: catalogue database files from a short readable
// description, for the tests and the sample data.
//
// The description language
// ------------------------
// One statement per line; '#' at the start of a word begins a comment that
// runs to the end of the line. A statement is a keyword, positional values
// and key=value settings, in any order after the keyword. A value is a word
// (no escapes: `\GAMES` is the four bytes \GAMES and more) or a quoted
// string with the escapes \\ \" \n \r \t \0 \xHH, so a quoted value can hold
// any byte, bit-7 characters included. Numbers are decimal or 0x hex. A
// character value (flags, bootable) is one character, or a number of more
// than one digit (`0xFF`, `32`) for the byte of that value.
//
//   magic TEXT              the magic line (default DISKLORE)
//   version TEXT            the version line (default 3.32); a version
//                           beginning with "1" is the release-1 layout: no
//                           category flags are written
//   disk NAME               a disk record; NAME is padded with blanks to 11
//                           characters (longer is an error). Settings:
//       raw                 the name bytes exactly as given, no padding
//       total=N free=N      total and free bytes (default 362496 and 0)
//       files=N             file count (default: the file records of the
//                           disk that are not comment entries)
//       subdirs=N           subdirectory count (default: the subdirectory
//                           records on the disk, the root not counted)
//       date=MM/DD/YY|N     date indexed (default 01/01/88 = 0x1021)
//       boot=C              bootable character (default N)
//       label=L             a name for disk=L references
//   root PATH [disk=D]      subdirectory record 0 (default "Root", disk 0)
//   subdir PATH             a subdirectory record, numbered from 1 in order
//       disk=D              its disk, as for file (default: the last disk)
//       label=L             a name for dir=L references
//   file NAME.EXT           a file record (the name splits at the first dot;
//                           at most 8 and 3 characters). Settings:
//       disk=D              disk: label, volume name without its padding,
//                           or number (default: the last disk declared)
//       dir=S               parent subdirectory: label, path of a
//                           subdirectory of the file's disk, or number
//                           (default 0, the root)
//       member=F            instead of dir=: an ARC member of file F (label
//                           or number): bit 15 of the disk word set, parent F
//       date=MM/DD/YY|N time=HH:MM:SS|N size=N
//                           (defaults 01/01/88, 00:00:00, 0)
//       comment=T category=T
//       commentflag=C categoryflag=C
//                           the presence flag bytes as given (default C with
//                           a text, blank without); the text line is written
//                           whenever a text is given, whatever the flag
//       nametail=B exttail=B
//                           bytes after the zero terminator of the name (9
//                           byte field) and the extension (4 byte field);
//                           the rest of each field is zero
//       label=L             a name for member=L references
//   diskcomment TEXT        a disk comment record (empty name, parent 0) on
//                           the last disk or disk=D; category=T and the flag
//                           settings as for file
//   dircomment S TEXT       a subdirectory comment record (empty name,
//                           parent S), disk and settings as for diskcomment
//
// Labels may be used before the line that defines them. Records of each
// kind are written in the order they are described, whatever the order of
// the lines of different kinds.
//
// Damage, applied after the bytes are built:
//   header disks=N subdirs=N files=N
//                           header counts written instead of the real ones
//   truncate N              the file ends after N bytes
//   truncate file=K [offset=M]
//                           the file ends M bytes (default 12) into file
//                           record K (0-based)
//   nofinallf               the line feed that ends the file is dropped
//   trailer B               bytes after the last record
//
// Example: a disk with a subdirectory, an .ARC file with a member, a disk
// comment, and a damaged flag on the last file.
//
//   disk WORK total=362496 free=1024 date=03/27/88
//   subdir \GAMES label=games
//   diskcomment "Work disk" category=BACKUP
//   file COMMAND.COM size=25307 date=03/17/87 time=12:00:00
//   file PAC.ARC dir=games size=40000 label=pac
//   file PAC.EXE member=pac size=61234 comment="The game"
//   file README. dir=\GAMES commentflag=x comment="still read"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dlr {

/// The catalogue bytes a description stands for. On an error the result is
/// empty and *error (when given) says what is wrong ("line N: ..." for a
/// line not understood); on success *error is cleared.
std::string buildcatalogue(std::string_view description, std::string* error);

/// Builds the catalogue and writes it to a host path; false with *error set
/// when the description is wrong or the file cannot be written.
bool writecatalogue(const std::string& path, std::string_view description, std::string* error);

/// The command line of mkcatalogue and mkimage: DESCRIPTION OUTPUT ("-"
/// for standard input or output), the output the bytes `build` makes of the
/// description. Returns the exit status.
int runfixturetool(int argc, char** argv, const char* name, const char* usage,
                   std::string (*build)(std::string_view, std::string*));

/// Reads a whole host file; false with *error set on failure.
bool readfixturefile(const std::string& path, std::string* bytes, std::string* error);

/// Writes bytes to a host path; false with *error set on failure.
bool writefixturefile(const std::string& path, std::string_view bytes, std::string* error);

// The words of a description line, shared by the description readers of
// the tools (catalogues here, disk images in diskimage.h).

/// One word of a statement: `key=value`, or a positional value (key empty).
struct DescriptionWord {
  std::string key;
  std::string value;
};

/// Splits a line into words; a '#' at the start of a word ends it. False
/// with *what set for a bad quoted string.
bool splitdescriptionline(std::string_view line, std::vector<DescriptionWord>* words,
                          std::string* what);
/// A decimal or 0x hex number up to max; false with *what set otherwise.
bool descriptionnumber(const DescriptionWord& w, uint64_t max, uint64_t* v, std::string* what);
bool descriptionword16(const DescriptionWord& w, uint16_t* v, std::string* what);
/// MM/DD/YY (years 00-79 are 2000-2079) or a raw word, as a FAT date.
bool descriptiondate(const DescriptionWord& w, uint16_t* v, std::string* what);
/// HH:MM:SS (seconds stored halved) or a raw word, as a FAT time.
bool descriptiontime(const DescriptionWord& w, uint16_t* v, std::string* what);

// The parsed description, as buildcatalogue writes it.

struct FixtureDisk {
  std::string name;  // exact bytes of the volume name
  uint32_t totalBytes = 362496;
  uint32_t freeBytes = 0;
  std::optional<uint16_t> fileCount, subdirCount;  // none: counted
  uint16_t dateIndexed = 0x1021;
  uint8_t bootable = 'N';
};

struct FixtureSubdir {
  uint16_t disk = 0;
  std::string path;
};

struct FixtureFile {
  std::string name, ext;          // at most 8 and 3 bytes
  std::string nameTail, extTail;  // bytes after the terminators
  uint16_t date = 0x1021;
  uint16_t time = 0;
  uint32_t size = 0;
  uint16_t disk = 0;  // disk word, bit 15 included
  uint16_t parent = 0;
  std::optional<std::string> comment, category;
  std::optional<uint8_t> commentFlag, categoryFlag;  // none: C or blank
};

struct FixtureDescription {
  std::string magic = "DISKLORE";
  std::string version = "3.32";
  std::vector<FixtureDisk> disks;
  std::vector<FixtureSubdir> subdirs{{0, "Root"}};
  std::vector<FixtureFile> files;
  std::optional<uint16_t> numDisks, numSubdirs, numFiles;  // header overrides
  std::optional<size_t> truncateAt;
  std::optional<size_t> truncateFile;  // with truncateOffset
  size_t truncateOffset = 12;
  bool dropFinalLineFeed = false;
  std::string trailer;
};

/// Reads a description; false with *error set ("line N: what").
bool parsedescription(std::string_view text, FixtureDescription* out, std::string* error);

/// The bytes of a parsed description, damage applied; false with *error set
/// when the damage cannot be applied (an offset beyond the file, no final
/// line feed to drop).
bool renderdescription(const FixtureDescription& d, std::string* bytes, std::string* error);

}  // namespace dlr
