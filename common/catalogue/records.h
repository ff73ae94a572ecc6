// The catalogue database file, written down once. Every reader and writer
// of the suite (loader, saver, merge, fixture tool) goes through these.
//
// The file is read and written front to back in binary; numbers are
// little-endian, text lines end in a single LF (textline.h). In order:
//
//   header      "DISKLORE" LF, version text LF (at most 6 characters; we
//               write "3.32", a first character "1" marks a release-1 file),
//               numDisks u16, numSubdirs u16 (at least 1, the root),
//               numFiles u16. No count may be 0xFFFF.
//   numDisks    x disk:    volume name, then the 15-byte disk block
//   numSubdirs  x subdir:  disk u16 (never 0xFFFF), path text line
//   numFiles    x file:    25-byte file block, comment part, category part
//
// Nothing after the last file is read.
//
// Volume name: up to 11 bytes, read until 11 have arrived or right after a
// LF, which then stays the last character. Normally 11 characters padded
// with blanks, so 11 bytes with no terminator. Bit 7 is kept; writers write
// the stored characters as they are, nothing added.
//
// Disk block (15 bytes):
//   0  u32 totalBytes    4  u32 freeBytes    8  u16 fileCount
//   10 u16 subdirCount (0 = none)   12 u16 dateIndexed (FAT date)
//   14 char bootable
//
// Subdirectory 0 is the root of every disk ("Root" when we create it);
// other paths carry a leading backslash.
//
// File block (25 bytes), copied byte for byte, bytes after the name and
// extension terminators included:
//   0  name, 9 bytes, at most 8 characters, zero-terminated
//   9  extension, 4 bytes, at most 3 characters, zero-terminated
//   13 u16 date (FAT)   15 u16 time (FAT)   17 u32 size
//   21 u16 disk: bits 0-14 disk number, bit 15 ArcMemberFlag
//   23 u16 parent: subdirectory number, or for an .ARC member the file
//      number of its .ARC file
// An empty name with ArcMemberFlag clear is a comment record: of disk `disk`
// when parent is 0, else of subdirectory `parent`.
//
// Comment part, then category part: a presence flag byte (blank absent,
// anything else present; we write "C"), then the text line when present.
// Release-1 files have no category part at all.
//
// Text lines here are read with size 255 (254 characters); the magic line
// with 9 and the version line with 7.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/catalogue/textline.h"
#include "common/platform/host.h"
#include "common/util/bytewords.h"
#include "common/util/coding.h"

namespace dlr {

constexpr std::string_view DatabaseMagic = "DISKLORE";
/// The version text every writer of the suite puts in the header.
constexpr std::string_view DatabaseVersion = "3.32";
constexpr std::string_view DefaultDatabaseName = "DISKLORE.DIR";
constexpr std::string_view RootPath = "Root";

constexpr int MagicLineSize = 9;
constexpr int VersionLineSize = 7;
/// Paths, comments and categories: at most 254 characters.
constexpr int TextLineSize = 255;
constexpr size_t VolumeNameLength = 11;
constexpr size_t DiskBlockSize = 15;
constexpr size_t FileBlockSize = 25;
constexpr size_t FileNameField = 9;
constexpr size_t FileExtField = 4;

constexpr uint16_t ArcMemberFlag = 0x8000;
constexpr uint16_t DiskNumberMask = 0x7FFF;

struct DatabaseHeader {
  std::string version{DatabaseVersion};
  uint16_t numDisks = 0;
  uint16_t numSubdirs = 1;
  uint16_t numFiles = 0;

  /// A release-1 file: no category part in its file records.
  bool release1() const { return !version.empty() && version[0] == '1'; }
};

enum class HeaderStatus { Ok, ReadError, NotDatabase };

/// Reads the magic and version lines. ReadError when a line is missing,
/// NotDatabase when the first line is not exactly "DISKLORE" (the version
/// line is then not read).
HeaderStatus readheaderlines(DatabaseHeader& h, Stream& in);
/// Reads numDisks, numSubdirs, numFiles; false when one reads as 0xFFFF.
bool readheadercounts(DatabaseHeader& h, Stream& in);
/// readheaderlines, then readheadercounts (a missing count is ReadError).
HeaderStatus readheader(DatabaseHeader& h, Stream& in);
/// Writes "DISKLORE", DatabaseVersion (whatever h.version holds) and the
/// three counts; false on a failed write.
bool writeheader(const DatabaseHeader& h, Stream& out);

/// The binary part of a disk record, kept as its bytes.
struct DiskBlock {
  /// Where each field begins (the layout above).
  static constexpr size_t TotalBytesAt = 0, FreeBytesAt = 4, FileCountAt = 8, SubdirCountAt = 10,
                          DateIndexedAt = 12, BootableAt = 14;
  static_assert(BootableAt + 1 == DiskBlockSize);

  std::array<uint8_t, DiskBlockSize> bytes{};

  uint32_t totalBytes() const { return decodelong(&bytes[TotalBytesAt]); }
  uint32_t freeBytes() const { return decodelong(&bytes[FreeBytesAt]); }
  uint16_t fileCount() const { return decodeword(&bytes[FileCountAt]); }
  uint16_t subdirCount() const { return decodeword(&bytes[SubdirCountAt]); }
  uint16_t dateIndexed() const { return decodeword(&bytes[DateIndexedAt]); }
  char bootable() const { return static_cast<char>(bytes[BootableAt]); }

  void setTotalBytes(uint32_t v) { encodelong(&bytes[TotalBytesAt], v); }
  void setFreeBytes(uint32_t v) { encodelong(&bytes[FreeBytesAt], v); }
  void setFileCount(uint16_t v) { encodeword(&bytes[FileCountAt], v); }
  void setSubdirCount(uint16_t v) { encodeword(&bytes[SubdirCountAt], v); }
  void setDateIndexed(uint16_t v) { encodeword(&bytes[DateIndexedAt], v); }
  void setBootable(char c) { bytes[BootableAt] = static_cast<uint8_t>(c); }
};

struct DiskRecord {
  /// As stored: normally 11 blank-padded characters, or shorter ending in
  /// LF.
  std::string name;
  DiskBlock block;
};

/// The name padded with blanks (or cut) to 11 characters.
std::string padvolumename(std::string_view name);

/// Reads a volume name by the rule above; false at end of file before the
/// name is complete.
bool readvolumename(std::string& name, Stream& in);
/// Volume name, then the disk block; false on end of file or a short block.
bool readdisk(DiskRecord& d, Stream& in);
/// The name's characters exactly as stored, then the block.
bool writedisk(const DiskRecord& d, Stream& out);

struct SubdirRecord {
  uint16_t disk = 0;
  std::string path;
};

/// False when the disk word reads as 0xFFFF or the path line is missing.
bool readsubdir(SubdirRecord& s, Stream& in);
bool writesubdir(const SubdirRecord& s, Stream& out);

/// The characters of a name or extension field of `room` bytes before its
/// terminator, found a word at a time: the loaders, sorts, selections and
/// outputs read them for every entry.
inline std::string_view fieldtext(const uint8_t* field, size_t room) {
  const size_t n = std::min(bytewords::firstzero(bytewords::load(field, room - 1)), room - 1);
  return {reinterpret_cast<const char*>(field), n};
}

/// The first n (at most 8) bytes of a text as a number that orders as the
/// text before its first zero byte does: the bytes from the most
/// significant down, zeros after the text.
inline uint64_t orderof(const uint8_t* text, size_t n) {
  uint64_t word = bytewords::load(text, n);
  // The lowest zero byte and every byte above it are cleared.
  if (const uint64_t zeros = bytewords::zeros(word)) word &= (zeros & (~zeros + 1)) - 1;
  return __builtin_bswap64(word);
}

/// The binary part of a file record, kept as its bytes so that it is
/// written back exactly as read.
struct FileBlock {
  /// Where each field begins (the layout above).
  static constexpr size_t NameAt = 0, ExtAt = 9, DateAt = 13, TimeAt = 15, SizeAt = 17, DiskAt = 21,
                          ParentAt = 23;
  static_assert(ExtAt == NameAt + FileNameField && DateAt == ExtAt + FileExtField &&
                ParentAt + 2 == FileBlockSize);

  std::array<uint8_t, FileBlockSize> bytes{};

  /// Characters before the terminator (at most 8).
  std::string name() const;
  /// Characters before the terminator (at most 3).
  std::string ext() const;
  /// name() and ext() as views into the block.
  std::string_view nameview() const { return fieldtext(&bytes[NameAt], FileNameField); }
  std::string_view extview() const { return fieldtext(&bytes[ExtAt], FileExtField); }
  /// The name (extension) as a number that orders as the texts do, byte
  /// by byte unsigned and a text before the longer ones it begins: the
  /// sorts and the name index compare these.
  uint64_t nameorder() const { return orderof(&bytes[NameAt], FileNameField - 1); }
  uint64_t extorder() const { return orderof(&bytes[ExtAt], FileExtField - 1); }
  /// The order number of a text as a field of `chars` characters holds it:
  /// the characters before its first zero byte, at most `chars` (8 or
  /// fewer) of them.
  static uint64_t fieldorder(std::string_view text, size_t chars);
  uint16_t date() const { return decodeword(&bytes[DateAt]); }
  uint16_t time() const { return decodeword(&bytes[TimeAt]); }
  uint32_t size() const { return decodelong(&bytes[SizeAt]); }
  /// The whole disk word, ArcMemberFlag included.
  uint16_t disk() const { return decodeword(&bytes[DiskAt]); }
  uint16_t parent() const { return decodeword(&bytes[ParentAt]); }

  uint16_t diskNumber() const { return disk() & DiskNumberMask; }
  bool isArcMember() const { return (disk() & ArcMemberFlag) != 0; }
  /// Empty name, not an .ARC member: the texts belong to a disk (parent 0)
  /// or a subdirectory.
  bool isCommentRecord() const { return bytes[NameAt] == 0 && !isArcMember(); }

  /// Store at most 8 (3) characters and a terminator; the bytes after the
  /// terminator are left as they are.
  void setName(std::string_view name);
  void setExt(std::string_view ext);
  void setDate(uint16_t v) { encodeword(&bytes[DateAt], v); }
  void setTime(uint16_t v) { encodeword(&bytes[TimeAt], v); }
  void setSize(uint32_t v) { encodelong(&bytes[SizeAt], v); }
  void setDisk(uint16_t v) { encodeword(&bytes[DiskAt], v); }
  void setParent(uint16_t v) { encodeword(&bytes[ParentAt], v); }
};

struct FileRecord {
  FileBlock block;
  std::optional<std::string> comment;
  std::optional<std::string> category;
};

/// A presence flag and, when present, the text line (size 255). False on a
/// failed flag (0xFF, end of file) or a missing line.
bool readoptionaltext(std::optional<std::string>& text, Stream& in);
/// "C" and the line for a text, else a blank.
bool writeoptionaltext(const std::optional<std::string>& text, Stream& out);

/// How a record went from one file to another.
enum class RecordCopy { Ok, ReadError, WriteError };

/// readoptionaltext from `in`, then writeoptionaltext of what was read to
/// `out`, or of `absent` when the part read holds no text. `line` lends its
/// storage to the text, so a run of records allocates nothing.
RecordCopy copyoptionaltext(Stream& in, Stream& out, std::string& line,
                            const std::optional<std::string>& absent = std::nullopt);

/// Copies one file record of the current layout from `in` to `out`: the
/// block, after `edit` (a callable taking FileBlock&) has changed it, then
/// the comment part, then the category part, written as `absent` when the
/// record has none. `line` lends its storage to the texts.
template <typename Edit>
RecordCopy copyfile(Stream& in, Stream& out, std::string& line,
                    const std::optional<std::string>& absent, Edit&& edit) {
  FileBlock block;
  if (!readblock(block.bytes.data(), FileBlockSize, in)) return RecordCopy::ReadError;
  edit(block);
  if (!writeblock(block.bytes.data(), FileBlockSize, out)) return RecordCopy::WriteError;
  RecordCopy c = copyoptionaltext(in, out, line);
  return c == RecordCopy::Ok ? copyoptionaltext(in, out, line, absent) : c;
}

/// The longest record there is: a file record with both texts.
constexpr size_t MaxRecordSize = FileBlockSize + 2 * (1 + TextLineSize);

/// Copies `count` records from `in` to `out`. `whole` takes the buffered
/// bytes from a record's start and returns the record's length when the
/// record lies whole among them and goes across as its bytes, else 0; it
/// may be asked more than once about a record. Such records go across in
/// runs, and `fix` (taking uint8_t*; nullptr for none) then changes each
/// one's bytes where they were put, once, in order. Any other record goes
/// through `apart` (taking nothing, returning RecordCopy), which reads and
/// writes it.
template <typename Whole, typename Fix, typename Apart>
RecordCopy copyrecords(Stream& in, Stream& out, uint32_t count, Whole&& whole, Fix&& fix,
                       Apart&& apart) {
  constexpr bool fixes = !std::is_null_pointer_v<std::remove_cvref_t<Fix>>;
  constexpr size_t Run = 256;
  [[maybe_unused]] uint16_t lengths[Run];
  while (count > 0) {
    const std::basic_string_view<uint8_t> bytes = in.buffered();
    size_t at = 0;
    // Runs of whole records, each as long as the write buffer has room.
    for (;;) {
      const size_t most = std::min<size_t>(Run, count);
      const size_t room = at + out.roomleft();
      size_t k = 0, end = at;
      for (size_t n; k < most; ++k, end += n) {
        n = whole(std::basic_string_view<uint8_t>(bytes.data() + end, bytes.size() - end));
        if (n == 0 || end + n > room) break;
        if constexpr (fixes) lengths[k] = static_cast<uint16_t>(n);
      }
      if (k == 0) break;
      uint8_t* to = out.claim(end - at);
      std::memcpy(to, bytes.data() + at, end - at);
      if constexpr (fixes)
        for (size_t i = 0; i < k; to += lengths[i++]) fix(to);
      at = end;
      count -= static_cast<uint32_t>(k);
    }
    in.skip(at);
    if (count == 0) break;
    // One record that the room cannot take goes through a copy of its own;
    // one not whole among the buffered bytes is read apart.
    if (const size_t n = whole(in.buffered())) {
      uint8_t record[MaxRecordSize];
      std::memcpy(record, in.buffered().data(), n);
      in.skip(n);
      if constexpr (fixes) fix(record);
      if (!writeblock(record, n, out)) return RecordCopy::WriteError;
    } else if (RecordCopy c = apart(); c != RecordCopy::Ok) {
      return c;
    }
    --count;
  }
  return RecordCopy::Ok;
}

/// 26 when the bytes begin with a whole disk record of an 11-character
/// name (no LF in it), else 0.
inline size_t plaindiskrecord(std::basic_string_view<uint8_t> bytes) {
  constexpr size_t Whole = VolumeNameLength + DiskBlockSize;
  if (bytes.size() < Whole) return 0;
  // The name's bytes 0-7, then 7-10 (zeros above them, which are no LF).
  const uint64_t head = bytewords::load(bytes.data()),
                 tail = bytewords::load(bytes.data() + VolumeNameLength - 4, 4);
  return bytewords::anyof(head, '\n') || bytewords::anyof(tail, '\n') ? 0 : Whole;
}
/// The length of a subdirectory record whole at the start of the bytes
/// that reads and writes back as the same bytes, else 0.
size_t plainsubdirrecord(std::basic_string_view<uint8_t> bytes);
/// plainfilerecord of a record with a text.
size_t plaintextsrecord(std::basic_string_view<uint8_t> bytes, bool categoryDue);
/// The length of a file record of the current layout whole at the start of
/// the bytes whose texts read and write back as the same bytes (flags "C"
/// or blank), else 0. With `categoryDue` a record without a category is
/// not one: it gets the common category.
inline size_t plainfilerecord(std::basic_string_view<uint8_t> bytes, bool categoryDue) {
  // Most records have neither text.
  constexpr size_t Bare = FileBlockSize + 2;
  if (bytes.size() >= Bare && bytes[FileBlockSize] == FlagAbsent &&
      bytes[FileBlockSize + 1] == FlagAbsent)
    return categoryDue ? 0 : Bare;
  return plaintextsrecord(bytes, categoryDue);
}

/// readdisk and writedisk of `count` disk records, showing `seen` (a
/// callable taking std::string_view and const uint8_t*) each volume name as
/// stored and the disk block's DiskBlockSize bytes. `d` lends its storage
/// to a record read apart.
template <typename Seen>
RecordCopy copydiskrecords(Stream& in, Stream& out, uint32_t count, DiskRecord& d, Seen&& seen) {
  return copyrecords(
      in, out, count, plaindiskrecord,
      [&](const uint8_t* record) {
        seen(std::string_view(reinterpret_cast<const char*>(record), VolumeNameLength),
             record + VolumeNameLength);
      },
      [&] {
        if (!readdisk(d, in)) return RecordCopy::ReadError;
        seen(std::string_view(d.name), d.block.bytes.data());
        return writedisk(d, out) ? RecordCopy::Ok : RecordCopy::WriteError;
      });
}

/// readsubdir and writesubdir of `count` subdirectory records, each disk
/// word written as `disk` (a callable from uint16_t to uint16_t) gives it.
/// `s` lends its storage to a record read apart.
template <typename Disk>
RecordCopy copysubdirrecords(Stream& in, Stream& out, uint32_t count, SubdirRecord& s,
                             Disk&& disk) {
  return copyrecords(
      in, out, count, plainsubdirrecord,
      [&](uint8_t* record) { encodeword(record, disk(decodeword(record))); },
      [&] {
        if (!readsubdir(s, in)) return RecordCopy::ReadError;
        s.disk = disk(s.disk);
        return writesubdir(s, out) ? RecordCopy::Ok : RecordCopy::WriteError;
      });
}

/// copyfile of `count` file records; `edit` nullptr leaves each block as
/// it is.
template <typename Edit>
RecordCopy copyfilerecords(Stream& in, Stream& out, uint32_t count, std::string& line,
                           const std::optional<std::string>& absent, Edit&& edit) {
  const bool categoryDue = absent.has_value();
  auto whole = [categoryDue](std::basic_string_view<uint8_t> bytes) {
    return plainfilerecord(bytes, categoryDue);
  };
  if constexpr (std::is_null_pointer_v<std::remove_cvref_t<Edit>>) {
    return copyrecords(in, out, count, whole, nullptr,
                       [&] { return copyfile(in, out, line, absent, [](FileBlock&) {}); });
  } else {
    return copyrecords(
        in, out, count, whole,
        [&](uint8_t* record) {
          FileBlock block;
          std::memcpy(block.bytes.data(), record, FileBlockSize);
          edit(block);
          std::memcpy(record, block.bytes.data(), FileBlockSize);
        },
        [&] { return copyfile(in, out, line, absent, edit); });
  }
}

/// Block, comment part and, unless release1, category part (a release-1
/// record reads with no category). After a short block f.block holds the
/// bytes that arrived and zeros after them.
bool readfile(FileRecord& f, bool release1, Stream& in);
/// Always in the current layout: block, comment part, category part.
bool writefile(const FileRecord& f, Stream& out);

}  // namespace dlr
