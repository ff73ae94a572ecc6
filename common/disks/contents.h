// What one source gives: the records of one disk, numbered within the disk,
// before they take their places in the catalogue.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/catalogue/records.h"
#include "common/catalogue/sources.h"
#include "common/platform/host.h"
#include "common/platform/media.h"
#include "common/util/sha256.h"

namespace dlr {

/// The longest subdirectory path a catalogue holds (a text line of 254
/// characters).
constexpr size_t MaxPathLength = 254;

/// One member of an .ARC archive as its header gives it.
struct ArcMember {
  std::string name, ext;  // at most 8 and 3 characters
  uint16_t date = 0, time = 0;
  uint32_t size = 0;  // original (unpacked) size
};

struct DiskContents;

/// What wants the bytes of a disk's files as the disk is read (DLRFIND's
/// --extract): the readers hand each file over as they meet it.
class FileTaker {
 public:
  virtual ~FileTaker() = default;
  /// File `number` of the disk (its record in disk.files) and its bytes as
  /// the disk holds them: a FAT file's cluster chain up to its size (fewer
  /// bytes when the chain ends first, none without a first cluster), the
  /// file of a folder, the extent of a CD-ROM's file, an archive member.
  virtual void take(const DiskContents& disk, uint32_t number, ImageBytes& bytes) = 0;
};

/// The records of one disk. Subdirectory k (from 1; 0 is the root) has the
/// path paths[k - 1]; file k is files[k]. A file's parent is its
/// subdirectory's number here, an .ARC member's the number of its .ARC
/// file, and the disk word is ArcMemberFlag for a member, else 0. Records
/// past the room are counted but not kept, so a disk that cannot fit costs
/// no memory beyond the catalogue's limits.
struct DiskContents {
  DiskContents(size_t subdirRoom, size_t fileRoom) : subdirRoom(subdirRoom), fileRoom(fileRoom) {}

  /// The volume label the medium carries, blanks at its end removed; empty
  /// when it has none.
  std::string label;
  bool bootable = false;
  uint64_t totalBytes = 0, freeBytes = 0;

  std::vector<std::string> paths;
  std::vector<FileRecord> files;
  /// Records met, kept or not; numFiles counts the members too.
  uint64_t numSubdirs = 0, numFiles = 0, numMembers = 0;
  /// Whether .ARC members are listed; when not, the archives are still
  /// recorded as files and their members only counted here.
  bool listMembers = true;
  uint64_t membersLeftOut = 0;
  /// What the reader wants the user to know although the disk was read
  /// (a damaged archive, a size that does not fit the format, an entry
  /// left out).
  std::vector<std::string> notes;
  /// Entries of a folder that could not be read and are not catalogued
  /// (a link to nothing, a file or subfolder the user may not read).
  uint64_t leftOut = 0;
  /// What the medium says of itself (the comment of an ImageDisk image),
  /// one text a line of at most 254 characters: the disk's comment when it
  /// has none.
  std::vector<std::string> comments;

  /// The structure of the disk as it was read, for telling later whether
  /// the source still is what it was: a FAT disk's boot sector (and the
  /// partition table before it), the FAT its chains are read from and the
  /// entries of its directories, not its files; a folder's listings
  /// (names, kinds, sizes, times).
  Sha256 structure;
  /// The partition of a hard disk image that was read, as Linux numbers
  /// them; 0 for an image without a partition table.
  unsigned partition = 0;
  /// When set, the readers hand it every file's bytes.
  FileTaker* taker = nullptr;
  /// When set, of an archive of images only the member of this path is
  /// read (the others are passed over unread).
  std::optional<std::string> onlyMember;

  /// The digest of the structure read so far, in hexadecimal.
  std::string digest() const;

  /// Every record met is kept.
  bool complete() const { return paths.size() == numSubdirs && files.size() == numFiles; }

  /// A subdirectory with its path ("\GAMES\ARCADE"); returns its number.
  uint32_t addsubdir(std::string path);
  /// A file in subdirectory `subdir` with its directory entry's fields;
  /// returns its number.
  uint32_t addfile(std::string_view name, std::string_view ext, uint16_t date, uint16_t time,
                   uint32_t size, uint32_t subdir);
  /// A member of .ARC file `arcfile`, after the file and its members so far.
  void addmember(uint32_t arcfile, const ArcMember& m);
  /// Members met but not kept.
  void countmembers(uint64_t n) {
    numFiles += n;
    numMembers += n;
  }
  /// How many more files may be kept.
  uint64_t fileroom() const { return complete() ? fileRoom - files.size() : 0; }

 private:
  size_t subdirRoom, fileRoom;
};

/// One disk of a source.
struct SourceDisk {
  DiskContents contents;
  /// The name a volume without a label takes from it (the host name the
  /// volume name is made from).
  std::string base;
  /// The member of an archive it was read from, as messages name it;
  /// empty for the source as a whole.
  std::string member;
  /// What it was read from: an image (a file, or a member of an archive),
  /// a device, a folder, or an archive read as a folder.
  SourceKind kind = SourceKind::Image;
};

/// What one source gives: a disk, or several (an archive of images).
struct SourceDisks {
  std::vector<SourceDisk> disks;
  /// Members left out, each "MEMBER: why".
  std::vector<std::string> errors;
  /// What the user should know besides (members passed over).
  std::vector<std::string> notes;
};

/// The path of subdirectory `name` of the folder at `parent` ("" for the
/// root): "\GAMES\ARCADE". A byte that would end the path's text line in
/// the catalogue (one whose low seven bits are a line feed) becomes "_".
std::string subdirpath(const std::string& parent, std::string_view name);

/// The key that tells a file of a disk from the others: its folder's path
/// as the catalogue reads it back (bit 7 cleared), its name and extension.
std::string filekey(std::string_view path, const FileBlock& b);

/// Why a disk of so many records cannot be read on (no catalogue numbers
/// more than 65535 of them); empty while it can.
std::string toomany(const DiskContents& disk);

/// True for the two system files of a DOS, first and second, as FORMAT /S
/// and SYS write them: IBMBIO.COM and IBMDOS.COM, or IO.SYS and MSDOS.SYS.
bool issystempair(std::string_view first, std::string_view second);
/// True when the names ("NAME.EXT") hold both system files of one DOS.
bool holdssystemfiles(const std::set<std::string>& names);

/// The FAT date of a day, clamped to 1980-01-01 .. 2107-12-31.
uint16_t fatdate(const DateTime& t);
/// The FAT time of a moment (seconds halved); 23:59:58 for a moment after
/// the FAT range, 0:00:00 for one before it.
uint16_t fattime(const DateTime& t);

}  // namespace dlr
