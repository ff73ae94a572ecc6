// The small dialogue routines of DLRLIST and DLRNOTES: yes/no answers,
// numbers, lists of file specifications, the diskette drive letters, checks
// on output file names and drives, the complaint about an invalid key and
// the raw/cooked console switch. A Console in the early form (DLRNOTES) gets
// the early askyesno and askdrives.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console/console.h"

namespace dlr {

/// One file specification: a name pattern of up to 8 characters and an
/// extension pattern of up to 3 (empty without extension), wildcards allowed.
struct SpecEntry {
  std::string name;
  std::string ext;
};

/// Specifications in entry order.
using SpecList = std::vector<SpecEntry>;

/// The longest name and extension parts a specification keeps.
constexpr size_t SpecNameMax = 8;
constexpr size_t SpecExtMax = 3;

/// "NAME.EXT" as a specification: at most 8 name characters, and an
/// extension (at most 3 characters) only when a '.' follows the characters
/// taken.
SpecEntry splitspec(std::string_view line);

/// The console device information of standard output: bit 5 is the raw
/// bit. On the host it is a model only; the terminal input stays raw.
struct RawModeState {
  uint16_t deviceInfo = 0x80D3;  // a character device, the console, cooked
  bool saved = false;            // the byte found before the first switch is kept
  uint8_t savedInfo = 0;
};

/// Asks until Y or N is typed; Enter gives the default (1 yes, 0 no, -1
/// none). Returns 1 for yes, 0 for no.
int askyesno(Console& con, int deflt);

/// Reads a signed number; Enter or ESC gives the default (commandAborted
/// tells ESC).
int32_t asknumber(Console& con, int32_t deflt);

/// Reads "Filespec: " lines up to an empty one. None for ESC, and when the
/// first line is empty.
std::optional<SpecList> GET_LIST(Console& con);

/// Releases a list from GET_LIST; it is none (or empty) afterwards.
void freelist(std::optional<SpecList>& list);
void freelist(SpecList& list);

/// Asks for the two diskette drive letters and sets driveRoot ("B:\") and
/// driveSpec ("B:\*.*") of each.
void askdrives(Console& con, std::array<std::string, 2>& driveRoot,
               std::array<std::string, 2>& driveSpec);

/// 1 (message shown) when the name holds a blank, else 0.
int checknoblank(Console& con, std::string_view name);

/// How a program makes sure that the drive of a file is ready before it
/// opens the file; checkdriveready makes the check. DLRLIST's asks the
/// drive's state while its switch is on; DLRNOTES's is its own readychk,
/// which the program supplies.
struct DriveCheck {
  /// DLRLIST's switch (DLRREADY and /N clear it): the drive's state is
  /// asked, a drive that is not ready offered for a retry.
  bool on = true;
  /// The program's own check, made after the disk reset in place of the
  /// state check: 0 when the drive is ready, nonzero when the user gave up
  /// on it (and has been told why).
  std::function<int(Console& con, const std::string& name)> readycheck = nullptr;
};

/// 1 when the output file must not be written (blank in the name, drive not
/// ready, or the user declined to overwrite an existing file), else 0.
int confirmoverwrite(Console& con, const DriveCheck& check, const std::string& name);

/// Resets the disk, then makes the check: 1 when the drive of the name is
/// missing or the user gave up on it, 0 when it is ready. A check that is
/// off and has no readycheck does only the disk reset.
int checkdriveready(Console& con, const DriveCheck& check, const std::string& name);

/// Drops the type-ahead and shows "What?" with a key wait.
void complainwhat(Console& con);

/// Mode 0 cooked, 1 raw (both only while rawModeWanted), 2 back to the
/// state found before the first switch (only after one).
void setrawmode(Console& con, RawModeState& state, bool rawModeWanted, int mode);

}  // namespace dlr
