/*
 * Keeps a file system in memory and answers stat, list, openimage and space from it. Nodes refer
 * to each other by index, which stays right as more are added. A reader builds folders and files
 * first, then gives each file its data, either bytes of its own or a range of an image; lookups
 * walk the children from the root.
 */
#include "common/disks/tree.h"

namespace dlr {

namespace {

// A file's range of an image.
class RangeBytes : public ImageBytes {
 public:
  RangeBytes(ImageBytes& image, uint64_t offset, uint64_t length)
      : image(image), offset(offset), length(length) {}
  uint64_t size() const override { return length; }
  bool readat(uint64_t at, void* buf, size_t n) override {
    // The first test keeps length - at from wrapping, and at + n is never formed, so it cannot
    // overflow. With length 100 and at 90, 10 bytes pass and 11 fail.
    if (at > length || n > length - at) return false;
    return image.readat(offset + at, buf, n);
  }
  std::string error() const override { return image.error(); }

 private:
  ImageBytes& image;
  uint64_t offset, length;
};

}  // namespace

FileTree::FileTree() {
  nodes.emplace_back();
  nodes[Root].entry.kind = MediaKind::Directory;
  nodes[Root].entry.inode = 1;
}

uint32_t FileTree::add(uint32_t parent, const std::string& name, MediaKind kind) {
  const auto node = static_cast<uint32_t>(nodes.size());
  nodes.emplace_back();
  Node& n = nodes.back();
  n.entry.kind = kind;
  // Index plus one: the root has 1 and the first node added 2, so no two nodes share a number.
  n.entry.inode = node + 1;
  n.parent = parent;
  // A name used again leads to the newer node; the older keeps its index but is no longer found
  // under this name.
  nodes[parent].children[name] = node;
  return node;
}

uint32_t FileTree::folder(uint32_t parent, const std::string& name) {
  auto it = nodes[parent].children.find(name);
  if (it != nodes[parent].children.end() && nodes[it->second].entry.kind == MediaKind::Directory)
    return it->second;
  return add(parent, name, MediaKind::Directory);
}

// Missing folders are made on the way: "a//b/../c" makes a, a/b and a/c and returns a/c, with a/b
// left in place.
uint32_t FileTree::folderat(std::string_view path) {
  uint32_t at = Root;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..")
      at = nodes[at].parent;
    else
      at = folder(at, std::string(part));
  }
  return at;
}

uint32_t FileTree::file(uint32_t parent, const std::string& name, uint64_t size,
                        const DateTime& modified) {
  const uint32_t node = add(parent, name, MediaKind::File);
  nodes[node].entry.size = size;
  nodes[node].entry.modified = modified;
  return node;
}

void FileTree::setbytes(uint32_t node, std::string bytes) {
  nodes[node].bytes = std::move(bytes);
  // openimage looks at image first, so an earlier range would hide the new bytes.
  nodes[node].image = nullptr;
}

// Only the address is kept, so the image must outlive the reads; the range's length is the size
// given to file().
void FileTree::setrange(uint32_t node, ImageBytes& image, uint64_t offset) {
  nodes[node].image = &image;
  nodes[node].offset = offset;
}

// Size and date are not copied: a shared range is still read to this node's own size.
void FileTree::sharedata(uint32_t node, uint32_t from) {
  nodes[node].bytes = nodes[from].bytes;
  nodes[node].image = nodes[from].image;
  nodes[node].offset = nodes[from].offset;
}

// Unlike folderat, this takes "." and ".." as plain names. "/" gives the root, a closing slash is
// ignored, and node is set only on success.
bool FileTree::find(const std::string& path, uint32_t& node) const {
  if (path.empty() || path[0] != '/') return false;
  uint32_t at = Root;
  size_t from = 1;
  while (from < path.size()) {
    size_t slash = path.find('/', from);
    if (slash == std::string::npos) slash = path.size();
    const Node& n = nodes[at];
    auto it = n.children.find(path.substr(from, slash - from));
    if (it == n.children.end()) return false;
    at = it->second;
    from = slash + 1;
  }
  node = at;
  return true;
}

MediaEntry FileTree::stat(const std::string& path, std::string* error) {
  error->clear();
  uint32_t node;
  if (!find(path, node)) return {};
  return nodes[node].entry;
}

bool FileTree::list(const std::string& dir, std::vector<MediaName>& out, std::string* error) {
  out.clear();
  uint32_t node;
  if (!find(dir, node) || nodes[node].entry.kind != MediaKind::Directory) {
    *error = "Not a directory";
    return false;
  }
  for (const auto& [name, child] : nodes[node].children)
    out.push_back({name, nodes[child].entry, {}});
  return true;
}

std::unique_ptr<ImageBytes> FileTree::openimage(const std::string& path, std::string* error) {
  uint32_t node;
  if (!find(path, node) || nodes[node].entry.kind != MediaKind::File) {
    *error = "No such file";
    return nullptr;
  }
  const Node& n = nodes[node];
  if (n.image) return std::make_unique<RangeBytes>(*n.image, n.offset, n.entry.size);
  return std::make_unique<ByteView>(n.bytes);
}

bool FileTree::space(const std::string& path, SpaceFigures& out, std::string* error) {
  if (!mounted || path != "/") {
    *error = "not a mounted file system";
    return false;
  }
  out = space_;
  return true;
}

}  // namespace dlr
