// The disk image writer: FAT12 floppy images, with folders, files and .ARC
// archives, from a short readable description, for the sample, the
// benchmarks and the fuzz seeds. (The tests of DLRSCAN make their images
// with mtools and dosfstools instead, so that the reader is checked
// against makers of its own.)
//
// The description language: one statement per line, words and quoted
// strings as in fixture.h.
//
//   image SIZE              a floppy of SIZE KB, one of 160 180 320 360
//                           720 1200 1440 2880 (default 1440); first, once
//       label=NAME          its volume label (root entry and boot sector)
//   dir PATH                a folder: \GAMES, \GAMES\ARCADE (its parent
//                           named before it)
//   file PATH               a file; settings:
//       size=N              N bytes of a repeating text, or
//       text=T              these bytes
//       date=MM/DD/YY time=HH:MM:SS   (default 01/01/88 00:00:00), for dir
//                           and arc too
//       hidden system readonly        its attributes
//   arc PATH                an .ARC file of stored members, which follow
//   member NAME.EXT         a member of the last arc: size=N or text=T,
//                           date=, time=
//
// Names are DOS names: at most 8 and 3 characters, upper case. Entries are
// written in the order of the description; folders and files take clusters
// in that order, each chain unbroken.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/disks/arclayout.h"

namespace dlr {

/// The image a description stands for; empty with *error set ("line N:
/// ...") when the description is wrong or the files do not fit.
std::string builddiskimage(std::string_view description, std::string* error);

/// Builds the image and writes it to a host path; false with *error set.
bool writediskimage(const std::string& path, std::string_view description, std::string* error);

/// One member of an archive made by buildarc, or one entry by arcentry.
struct ArcInput {
  std::string name;  // NAME.EXT
  uint16_t date = 0x1021, time = 0;
  std::string data;
  uint8_t type = archeader::Stored;
};

/// One entry of an archive, as stored data: the header of its type with
/// the first `nameBytes` bytes of its name (at most 13; zeros after a
/// shorter name), the data's sizes and CRC-16; then the data.
std::string arcentry(const ArcInput& entry, size_t nameBytes = archeader::NameLength);

/// The bytes of an .ARC archive of the members (of type 2 unless told, each
/// name cut to 12 bytes and ended by a zero) and its end mark.
std::string buildarc(const std::vector<ArcInput>& members);

/// n bytes of a repeating text, the content of files given by size.
std::string fillerbytes(size_t n);

}  // namespace dlr
