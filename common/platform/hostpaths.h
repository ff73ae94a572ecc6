// Host path pieces shared by the file layer and the safe replacement.
#pragma once

#include <string>

namespace dlr {

/// dir/name; name alone for an empty dir.
inline std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

/// The directory part of a host path: "" for a bare name, "/" for the root.
inline std::string parentof(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace dlr
