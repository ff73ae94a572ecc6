// Archives read member by member: zip, 7z, tar (plain or compressed with
// gzip, bzip2, xz, lzma, lzip, zstd, lz4 or compress), and one file
// compressed with one of those. The decoding is libarchive's, and this is
// the only interface to it; the bytes come from an ImageBytes, so an
// archive in memory reads the same as one on disk. The library is loaded
// when the first archive is opened. No decoder that starts
// another program is enabled, nor any format that reads files of the host
// an archive names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/platform/media.h"

namespace dlr {

/// One member as its header gives it.
struct ArchiveMember {
  /// As stored, '/' between its parts (UTF-8 where the archive says so,
  /// else the bytes it holds). Empty for a single compressed file.
  std::string path;
  /// File, Directory, or Other (links, devices).
  MediaKind kind = MediaKind::File;
  /// For a hard link: the path of the member whose data it shares.
  std::string linkTarget;
  /// The data's size, when the header gives it.
  uint64_t size = 0;
  bool sizeKnown = false;
  /// The modification time in local time, when the header gives it.
  DateTime modified;
  bool dated = false;
};

enum class ArchiveStep { Member, End, Damaged };

enum class MemberData {
  Whole,     // every byte was read
  TooLarge,  // the first `most` bytes were read and more follow
  Damaged,   // the data cannot be read (error() says why)
};

/// An open archive, read from its first member to its last once.
class ArchiveReader {
 public:
  virtual ~ArchiveReader() = default;
  /// The next member's header: Member with `m` filled, End after the last
  /// member, Damaged when the archive cannot be read on (error() says why).
  virtual ArchiveStep next(ArchiveMember& m) = 0;
  /// Appends at most `most` bytes of the data of the member `next` gave,
  /// from where the last call stopped.
  virtual MemberData readdata(std::string& out, uint64_t most) = 0;
  /// Why the last step failed.
  virtual std::string error() const = 0;
  /// True for one compressed file, which is one member without a name.
  virtual bool single() const = 0;
};

/// The bytes opened as an archive; null when they are not one of the
/// kinds read here (a file merely stored without compression is none), or
/// when archives cannot be read at all.
std::unique_ptr<ArchiveReader> openarchive(ImageBytes& bytes);

/// Why no archive can be read (libarchive is not installed); empty when
/// they can. The library is loaded by the first call of either.
const std::string& archivesunavailable();

}  // namespace dlr
