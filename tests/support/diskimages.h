// Disk images and archives made by the independent tools the tests compare
// DLRSCAN with: mtools and dosfstools for FAT file systems, arc for .ARC
// files. Every helper fails the test, with the tool's output, when a tool
// fails or is missing (make check installs them).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace dlr::images {

/// The text quoted for the shell.
inline std::string q(std::string_view s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

/// Runs a shell command in `dir`; its output (standard output and error).
/// The test fails when the command does not exit with 0.
inline std::string sh(const std::string& dir, const std::string& command) {
  // mtools checks the geometry of images against the PC's; ours are plain files.
  std::string full = "cd " + q(dir) +
                     " && { MTOOLS_SKIP_CHECK=1 TZ=UTC0; export MTOOLS_SKIP_CHECK TZ; " + command +
                     "; } 2>&1";
  std::string out;
  FILE* p = popen(full.c_str(), "r");
  if (!p) {
    ADD_FAILURE() << "cannot run " << command;
    return out;
  }
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  int status = pclose(p);
  EXPECT_EQ(status, 0) << command << "\n" << out;
  return out;
}

/// A host file's modification time set as `touch -d` reads it (UTC).
inline void settime(const std::string& dir, const std::string& name, const std::string& when) {
  sh(dir, "touch -d " + q(when + " UTC") + " " + q(name));
}

/// Writes `size` bytes of a repeating text to a host file, modified at
/// `when` ("1988-03-27 14:05:10").
inline void makefile(const std::string& dir, const std::string& name, size_t size,
                     const std::string& when) {
  std::string text;
  const std::string_view line = "DISKLORE test data 0123456789\n";
  while (text.size() < size) text += line;
  text.resize(size);
  std::ofstream(dir + "/" + name, std::ios::binary) << text;
  settime(dir, name, when);
}

/// The bytes of a host file.
inline std::string readbytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void writebytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

/// The "bytes free" figure of mdir for the image's root.
inline uint64_t mdirfree(const std::string& dir, const std::string& image) {
  std::string out = sh(dir, "mdir -i " + q(image) + " ::");
  size_t at = out.find("bytes free");
  if (at == std::string::npos) {
    ADD_FAILURE() << "no free figure in\n" << out;
    return 0;
  }
  size_t start = out.rfind('\n', at);
  uint64_t v = 0;
  for (size_t i = start == std::string::npos ? 0 : start; i < at; ++i)
    if (out[i] >= '0' && out[i] <= '9') v = v * 10 + static_cast<uint64_t>(out[i] - '0');
  return v;
}

/// Sets entry `slot` of the DOS partition table in sector `table` of an
/// image (its first sector, or an extended boot record) and the table's
/// signature; the first entry of the first table is the active one.
inline void setpartition(std::string& image, uint64_t table, size_t slot, uint8_t type,
                         uint32_t first, uint32_t sectors) {
  auto* t = reinterpret_cast<uint8_t*>(&image[table * 512]);
  uint8_t* e = t + 446 + 16 * slot;
  e[0] = slot == 0 && table == 0 ? 0x80 : 0;
  e[4] = type;
  for (int i = 0; i < 4; ++i) {
    e[8 + i] = static_cast<uint8_t>(first >> (8 * i));
    e[12 + i] = static_cast<uint8_t>(sectors >> (8 * i));
  }
  t[510] = 0x55;
  t[511] = 0xAA;
}

/// A FAT date and time as the directory entries hold them.
constexpr uint16_t fatdate(int year, int month, int day) {
  return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
constexpr uint16_t fattime(int hour, int minute, int second) {
  return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

}  // namespace dlr::images
