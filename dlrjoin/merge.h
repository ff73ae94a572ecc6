// DLRJOIN: streams two catalogue databases record by record into a third,
// the first's records unchanged, the second's with their disk,
// subdirectory and file references moved behind the first's.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/catalogue/records.h"
#include "common/console/console.h"

namespace dlr {

/// The banner's first line, which ends with the release date.
constexpr std::string_view JoinTitle =
    "DISKLORE database merging utility version 3.3 March 27, 1988";
constexpr std::string_view JoinDate = "March 27, 1988";
static_assert(JoinTitle.ends_with(JoinDate) &&
              JoinTitle[JoinTitle.size() - JoinDate.size() - 1] == ' ');

/// Where the second input's records land behind the first's (nv1, ns1, nf1
/// disks, subdirectories and files). The second input's root is folded into
/// the first's.
struct Renumbering {
  uint16_t nv1 = 0;
  uint16_t ns1 = 1;
  uint16_t nf1 = 0;
};

/// The second input's subdirectory disk word in the merged file.
uint16_t renumbersubdirdisk(const Renumbering& r, uint16_t disk);
/// The second input's file block for the merged file: nv1 added to the disk
/// word (the .ARC member mark carried along); then a member's parent moves
/// by nf1 and a non-root parent of an ordinary file by ns1 - 1. All in 16
/// bits.
void renumberfile(const Renumbering& r, FileBlock& b);

/// True when the merged file's counts fit the format: every disk number
/// below 32768 (bit 15 marks .ARC members) and no count reaching 0xFFFF.
bool mergefits(const DatabaseHeader& first, const DatabaseHeader& second);

/// The whole program: banner, questions for the files and the common
/// categories, merges and reports. Returns the exit status: 0 after
/// "** Done **", 1 after any error (its message already shown).
int runjoin(Console& con);

}  // namespace dlr
