// The media DLRSCAN catalogues, as the host shows them: image files and
// block devices read at any offset, folders listed with what stat tells of
// each entry, and the figures of a mounted file system. Paths here are host
// paths, not DOS-style names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/host.h"

namespace dlr {

enum class MediaKind { Missing, File, Directory, BlockDevice, Other };

/// What stat tells of a path, symbolic links followed.
struct MediaEntry {
  MediaKind kind = MediaKind::Missing;
  /// Bytes of a file (0 for the other kinds).
  uint64_t size = 0;
  /// The modification time in local time; years outside 1900-9999 are
  /// brought to those ends.
  DateTime modified;
  /// Identity of the file or directory, for finding a folder inside itself.
  uint64_t device = 0, inode = 0;
};

/// One name of a folder and what stat tells of it. When stat failed (a
/// link to nothing, no permission) `error` says why and `entry` is Missing.
struct MediaName {
  std::string name;
  MediaEntry entry;
  std::string error;
};

/// The size and free space of a mounted file system, in bytes.
struct SpaceFigures {
  uint64_t totalBytes = 0;
  uint64_t freeBytes = 0;
};

/// The bytes of an image file or a block device, read at any offset.
class ImageBytes {
 public:
  virtual ~ImageBytes() = default;
  /// Size in bytes; of a block device, its capacity.
  virtual uint64_t size() const = 0;
  /// Reads n bytes at offset; false when they cannot all be read (past the
  /// end, or the device failed), error() then says why.
  virtual bool readat(uint64_t offset, void* buf, size_t n) = 0;
  /// Why the last readat failed.
  virtual std::string error() const = 0;
};

/// Image bytes held in memory (tests, fuzz targets, images made on the
/// fly).
class MemoryImage : public ImageBytes {
 public:
  MemoryImage() = default;
  explicit MemoryImage(std::string bytes) : data(std::move(bytes)) {}
  uint64_t size() const override { return data.size(); }
  bool readat(uint64_t offset, void* buf, size_t n) override;
  std::string error() const override { return "unexpected end of file"; }

  std::string data;
};

/// Bytes held elsewhere, read in place. The size given may be more than
/// the bytes there (the first bytes of a longer file); a read past them
/// fails.
class ByteView : public ImageBytes {
 public:
  explicit ByteView(std::string_view bytes) : ByteView(bytes, bytes.size()) {}
  ByteView(std::string_view bytes, uint64_t size) : bytes(bytes), whole(size) {}
  uint64_t size() const override { return whole; }
  bool readat(uint64_t offset, void* buf, size_t n) override;
  std::string error() const override { return "unexpected end of file"; }

 private:
  std::string_view bytes;
  uint64_t whole;
};

/// Access to the host's files, folders and devices as media to catalogue.
/// Every failure comes with the host's reason ("Permission denied").
class Media {
 public:
  virtual ~Media() = default;
  /// What the path is; Missing with *error empty when nothing has that
  /// name, Missing with *error set when stat failed otherwise.
  virtual MediaEntry stat(const std::string& path, std::string* error) = 0;
  /// The names of a folder, "." and ".." left out, in no particular order;
  /// false with *error set when the folder cannot be read.
  virtual bool list(const std::string& dir, std::vector<MediaName>& out, std::string* error) = 0;
  /// Opens a file or a block device for reading; null with *error set when
  /// it cannot be opened.
  virtual std::unique_ptr<ImageBytes> openimage(const std::string& path, std::string* error) = 0;
  /// True when the folder is the top of a mounted file system (its parent
  /// is on another device, or it is the root).
  virtual bool ismountpoint(const std::string& dir) = 0;
  /// The figures of the file system that holds the path (the free space
  /// as an ordinary user may use it); false with *error set on failure.
  virtual bool space(const std::string& path, SpaceFigures& out, std::string* error) = 0;
  /// The path made absolute with every link and "." or ".." resolved; the
  /// path itself when that fails.
  virtual std::string canonical(const std::string& path) = 0;
};

/// The host's real media.
std::unique_ptr<Media> makehostmedia();

}  // namespace dlr
