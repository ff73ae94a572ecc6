// Writing the catalogue in core back to a database file, keeping the old
// file as its .BAK when the configuration asks for it, and the drive
// readiness check that every file access of DLRNOTES goes through.
#pragma once

#include <string>
#include <string_view>

#include "common/catalogue/catalogue.h"
#include "common/config/config.h"
#include "common/console/completion.h"
#include "common/console/console.h"
#include "common/console/prompts.h"

namespace dlr {

/// readychk's error word for a drive whose directory cannot be read: drive
/// not ready.
constexpr unsigned DriveNotReadyError = 0x8002;

/// 0 when the drive of the name can be read; 1 when the user declined to
/// retry a drive that cannot, or no memory was left for the sector buffer.
int readychk(Console& con, const std::string& name);

/// DLRNOTES's drive check before every file access: the disk reset, then
/// readychk.
DriveCheck notesdrivecheck();

enum class SaveResult {
  Saved,    // unsaved cleared, loaded set, fileName names the new file
  Aborted,  // ESC at the name prompt
  Failed,   // refused or failed after the name was given; told to the user
};

/// Asks for the output name (stored in cat.fileName whatever follows),
/// handles the .BAK or the overwrite question, and writes the catalogue.
/// The new data go to a temporary file that replaces the target only when
/// complete and on the disk, and only then does the old file become the
/// .BAK; a failure leaves the file and its .BAK as they were. A name that
/// is a symbolic link is followed: the file it names is replaced and gets
/// its .BAK beside it.
SaveResult savecatalogue(Console& con, Catalogue& cat, const Config& cfg);

/// savecatalogue until it saves or the name prompt is left with ESC: after
/// any other failure the name is asked again, the last one as default.
/// True when saved.
bool savecatalogueuntildone(Console& con, Catalogue& cat, const Config& cfg);

}  // namespace dlr
