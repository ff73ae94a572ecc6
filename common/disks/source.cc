/*
 * Reads the source at a host path into disks, then describes a disk so that it can be read again.
 * A folder is read directly; a file or device is opened and its bytes tried as a known image, then
 * as an archive, then given to the image reader all the same. sourceof comes second, as it needs
 * the partition and digest that reading left in the disk.
 */
#include "common/disks/source.h"

#include <memory>

#include "common/disks/archive.h"
#include "common/disks/folder.h"
#include "common/disks/image.h"
#include "common/platform/archive.h"

namespace dlr {

// The loop keeps one character, so "/" survives it and gives an empty name, the text after its
// only slash.
std::string lastpart(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string readsource(Media& media, const std::string& path, const DiskContents& blank,
                       SourceDisks& out, unsigned partition) {
  std::string error;
  MediaEntry e = media.stat(path, &error);
  // One disk of the source as a whole, read by `read`.
  auto one = [&](std::string base, SourceKind kind, auto read) {
    // The disk joins the list first and is filled in place; a failure empties the whole list, so
    // no half-read disk is left.
    out.disks.push_back({blank, std::move(base), {}, kind});
    std::string why = read(out.disks.back().contents);
    if (!why.empty()) out.disks.clear();
    return why;
  };
  switch (e.kind) {
    case MediaKind::Missing:
      return error.empty() ? "No such file or directory" : error;
    case MediaKind::Directory:
      if (partition != 0) return "a folder has no partitions (--partition is for hard disk images)";
      // The canonical path names a folder given as ".", whose own last part is only a dot.
      return one(lastpart(media.canonical(path)), SourceKind::Folder,
                 [&](DiskContents& c) { return readfolder(media, path, c); });
    case MediaKind::File:
    case MediaKind::BlockDevice: {
      std::unique_ptr<ImageBytes> opened = media.openimage(path, &error);
      if (!opened) return error;
      FirstSectorImage cached(*opened);
      ImageBytes* image = &cached;
      const ImageKind kind = imagekind(*image);
      if (kind == ImageKind::None)
        if (std::unique_ptr<ArchiveReader> archive = openarchive(*image))
          return readarchive(*archive, lastpart(path), blank, out, partition);
      // An image's extension (.IMG, .IMA) is no part of the disk's name.
      const bool file = e.kind == MediaKind::File;
      std::string base = file ? withoutextension(lastpart(path)) : lastpart(path);
      return one(std::move(base), file ? SourceKind::Image : SourceKind::Device,
                 [&](DiskContents& c) {
                   // Kind None gets here when openarchive gave nothing, be it for the bytes or for
                   // a library that did not load.
                   std::string why = readimage(*image, kind, c, partition);
                   // It may have been an archive.
                   if (!why.empty() && kind == ImageKind::None && !archivesunavailable().empty())
                     why += "; " + archivesunavailable();
                   return why;
                 });
    }
    case MediaKind::Other:
      break;
  }
  return "not a disk image, a block device or a folder";
}

std::optional<DiskSource> sourceof(Media& media, const std::string& path, const SourceDisk& d) {
  DiskSource s;
  s.path = media.canonical(path);
  if (s.path.empty() || s.path[0] != '/') return std::nullopt;
  s.kind = d.kind;
  s.member = d.member;
  s.partition = d.contents.partition;
  s.digest = d.contents.digest();
  if (d.kind == SourceKind::Image || d.kind == SourceKind::Archive) {
    std::string error;
    // Size and time are as of this call, not of the reading; they stay unset if the path is no
    // longer a file.
    const MediaEntry e = media.stat(s.path, &error);
    if (e.kind == MediaKind::File) {
      s.size = e.size;
      s.modified = SourceTime{e.mtime, e.mtimeNanoseconds};
    }
  }
  return s;
}

}  // namespace dlr
