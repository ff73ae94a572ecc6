#include "dlrfind/extract.h"

#include "common/platform/cp437.h"

namespace dlr {

std::string hostname(std::string_view dosname) {
  while (!dosname.empty() && (dosname.back() == ' ' || dosname.back() == '\n')) dosname.remove_suffix(1);
  std::string out;
  for (char c : dosname) {
    if (c == '/')
      out += '_';
    else
      appendutf8(out, cp437glyph(static_cast<uint8_t>(c)));
  }
  if (out.empty() || out == "." || out == "..") out.insert(0, "_");
  return out;
}

ExtractPlace extractplace(const Catalogue& cat, uint16_t f) {
  ExtractPlace place;
  place.folders.push_back(hostname(volumeview(cat, filedisk(cat, f))));
  const std::string_view path = subdirpathof(cat, f);
  // The root is "Root" (or whatever the cataloguing program called it); a
  // subdirectory's path begins with a backslash.
  if (!path.empty() && path[0] == '\\') {
    for (size_t start = 1; start <= path.size();) {
      size_t end = path.find('\\', start);
      if (end == std::string_view::npos) end = path.size();
      if (end > start) place.folders.push_back(hostname(path.substr(start, end - start)));
      start = end + 1;
    }
  }
  const FileEntry& e = cat.files[f];
  std::string name(e.block.nameview());
  if (!e.block.extview().empty()) name += "." + std::string(e.block.extview());
  place.name = hostname(name);
  return place;
}

}  // namespace dlr
