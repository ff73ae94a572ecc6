// A tree of folders and files held in memory and shown through the Media
// interface, so that the folder reader walks the directories of an ISO
// 9660 image or the members of an archive as it walks a folder of the
// host: the same short names, order, numbering and .ARC members.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/platform/media.h"

namespace dlr {

class FileTree : public Media {
 public:
  /// The root folder, node 0, at the path "/".
  static constexpr uint32_t Root = 0;

  FileTree();

  /// The folder `name` in folder `parent`, made when missing (a file of
  /// that name gives way to it); its node.
  uint32_t folder(uint32_t parent, const std::string& name);
  /// The folder at a path of '/'-separated parts below the root, each made
  /// when missing; "" and "." parts are passed over and ".." goes up (never
  /// above the root).
  uint32_t folderat(std::string_view path);
  /// A file `name` in folder `parent`, in place of anything of that name;
  /// its node. The data is none until given.
  uint32_t file(uint32_t parent, const std::string& name, uint64_t size, const DateTime& modified);
  /// The file's data held in the tree.
  void setbytes(uint32_t node, std::string bytes);
  /// The file's data at `offset` in `image`, which outlives the tree.
  void setrange(uint32_t node, ImageBytes& image, uint64_t offset);
  /// The file's data is that of file `from` (a hard link).
  void sharedata(uint32_t node, uint32_t from);
  /// The node of a path ("/A/B"); false when nothing has that path.
  bool find(const std::string& path, uint32_t& node) const;
  /// What the node is.
  const MediaEntry& entry(uint32_t node) const { return nodes[node].entry; }
  void setmodified(uint32_t node, const DateTime& t) { nodes[node].entry.modified = t; }
  size_t size() const { return nodes.size(); }

  /// The root is shown as a mounted file system with these figures (else
  /// its size is the sum of its files').
  void mount(const SpaceFigures& figures) {
    mounted = true;
    space_ = figures;
  }

  MediaEntry stat(const std::string& path, std::string* error) override;
  bool list(const std::string& dir, std::vector<MediaName>& out, std::string* error) override;
  /// The file's data: what the tree holds of it (none, held bytes, or its
  /// range of an image).
  std::unique_ptr<ImageBytes> openimage(const std::string& path, std::string* error) override;
  bool ismountpoint(const std::string& dir) override { return mounted && dir == "/"; }
  bool space(const std::string& path, SpaceFigures& out, std::string* error) override;
  std::string canonical(const std::string& path) override { return path; }

 private:
  struct Node {
    MediaEntry entry;
    std::map<std::string, uint32_t> children;  // of a folder
    std::string bytes;
    ImageBytes* image = nullptr;
    uint64_t offset = 0;
    uint32_t parent = Root;
  };
  uint32_t add(uint32_t parent, const std::string& name, MediaKind kind);

  std::vector<Node> nodes;
  bool mounted = false;
  SpaceFigures space_;
};

}  // namespace dlr
