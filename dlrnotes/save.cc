/*
 * Saves the catalogue in core under a name the user gives, in dialogue with the console.
 * savecatalogue asks for the name and refuses unsuitable ones, then writetofile checks the drive,
 * settles backup or overwrite and drives a Replacement through begin, the writing of its stream,
 * and finish or abandon. Failed steps come back as a ReplaceStatus, which tellfailure turns into a
 * message. The name travels between rounds in cat.fileName, so savecatalogueuntildone can simply
 * call again after a failure. readychk is the retry dialogue for an unreadable drive.
 */
#include "dlrnotes/save.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>

#include "common/catalogue/records.h"
#include "common/console/completion.h"
#include "common/console/prompts.h"
#include "common/platform/replace.h"

namespace dlr {

namespace {

constexpr size_t SectorBufferSize = 1024;
constexpr int NameAnswerSize = 60;
// The drive a name without a drive letter is on.
constexpr char CurrentDrive = 'C';

// "b:\CAT.DIR" gives 'B' and "CAT.DIR" gives 'C'. The cast to unsigned char is needed because
// toupper is undefined for negative char values.
char driveletterof(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':')
    return static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return CurrentDrive;
}

// Tells why a save stopped at the step the status names.
void tellfailure(Console& con, ReplaceStatus why, const std::string& name, const std::string& bak) {
  // Statuses are grouped by what the user is told, so several causes share one text. There is no
  // default case, which lets a compiler warn when a new status is left out.
  switch (why) {
    case ReplaceStatus::Done:
      return;
    case ReplaceStatus::ReadOnly:
    case ReplaceStatus::CannotCreate:
    case ReplaceStatus::NameTaken:
      std::snprintf(con.messageBuffer, sizeof con.messageBuffer,
                    "Unable to open file %s for output", name.c_str());
      showmessage(con, con.messageBuffer, 0);
      return;
    case ReplaceStatus::BackupBlocked:
      showmessage(con, "Unable to erase old .BAK file, new file not saved", 0);
      return;
    case ReplaceStatus::BackupFailed:
      std::snprintf(con.messageBuffer, sizeof con.messageBuffer,
                    "Unable to rename %s as %s, new file not saved", name.c_str(), bak.c_str());
      showmessage(con, con.messageBuffer, 0);
      return;
    case ReplaceStatus::WriteFailed:
      showmessage(con, "Error writing file", 0);
      return;
    case ReplaceStatus::CloseFailed:
    case ReplaceStatus::RenameFailed:
      showmessage(con, "Error closing file", 0);
      return;
  }
}

// Steps 7 and later of a save, once the name passed its checks. The old
// file becomes the .BAK only once the new one is complete on the disk (the
// Replacement's order); the screen tells the steps in the user's order, and
// each refusal comes where that order has it, with nothing changed.
SaveResult writetofile(Console& con, Catalogue& cat, const Config& cfg, const std::string& name) {
  Files& files = con.host.files();
  if (checkdriveready(con, notesdrivecheck(), name)) return SaveResult::Failed;

  // A link's file is replaced where it is, so its backup is made there.
  const std::optional<std::string> linked = linkedfile(files, name);
  const std::string bak = backupname(linked ? *linked : name);
  // Taken before the Replacement starts, because it decides both whether there is an old file to
  // back up and whether to ask about overwriting.
  const bool existed = files.exists(name);
  const bool backup = cfg.makeBakFiles && existed;
  // savecatalogue has tested only the name as given. A link CAT.DIR to OLD.BAK passes there, yet
  // its backup name would be OLD.BAK again, the very file being replaced.
  if (backup && linked && isbackupname(*linked)) {
    showmessage(con, "You don't really want to use .BAK as the file extension do you?", 0);
    return SaveResult::Failed;
  }
  // Asked only with backups off, since otherwise the old contents live on as the .BAK.
  if (existed && !cfg.makeBakFiles) {
    outtext(con, name, 1);
    outtext(con, " already exists, OK to overwrite it (Y/N)? ", 1);
    if (!askyesno(con, -1)) {
      showmessage(con, "Database not saved", MsgNoBeep);
      return SaveResult::Failed;
    }
  }

  Replacement out(files);
  ReplaceStatus status = out.begin(name, backup ? std::optional<std::string>(bak) : std::nullopt);
  if (status != ReplaceStatus::Done) {
    tellfailure(con, status, name, bak);
    return SaveResult::Failed;
  }
  if (backup) {
    if (out.replacesbackup()) outtextline(con, "Erasing old .BAK file", 1);
    outtext(con, "Old file renamed ", 1);
    outtextline(con, bak, 1);
  }
  std::snprintf(con.messageBuffer, sizeof con.messageBuffer, "\nSaving to file %s...",
                name.c_str());
  outtext(con, con.messageBuffer, 1);
  placecursor(con);

  // Set beforehand so that a failed writecatalogue, which goes to abandon, is reported as a write
  // error; after a good write the result of finish takes its place.
  status = ReplaceStatus::WriteFailed;
  if (writecatalogue(cat, out.stream()))
    status = out.finish();
  else
    out.abandon();
  if (status != ReplaceStatus::Done) {
    tellfailure(con, status, name, bak);
    return SaveResult::Failed;
  }
  outtextline(con, "\nReady", 1);
  // The flags change only after finish has reported Done, so every failure above leaves the
  // catalogue marked as it was.
  cat.unsaved = false;
  cat.loaded = true;
  return SaveResult::Saved;
}

}  // namespace

int readychk(Console& con, const std::string& name) {
  char letter = driveletterof(name);
  if (con.host.availablememory() < SectorBufferSize) {
    showmessage(con, "Out of memory in readychk", 0);
    return 1;
  }
  // Each Y reads the directory again, without a limit on retries. MsgNoWait keeps the message from
  // waiting for a key, as the Y/N question follows at once.
  while (!con.host.files().readdirectory(name)) {
    std::snprintf(con.messageBuffer, sizeof con.messageBuffer,
                  "DOS error %Xh reading drive %c:, is disk properly inserted?\n",
                  DriveNotReadyError, letter);
    showmessage(con, con.messageBuffer, MsgNoWait);
    outtext(con, "Hit Y to retry, N to cancel operation: ", 1);
    if (!askyesno(con, -1)) return 1;
  }
  return 0;
}

DriveCheck notesdrivecheck() { return {.readycheck = readychk}; }

SaveResult savecatalogue(Console& con, Catalogue& cat, const Config& cfg) {
  std::string deflt = completename(cat.fileName, con.host.getenv("DLRIDIR"), DefaultDatabaseName);
  newline(con, 1);
  outtext(con, "Name of output file (default ", 1);
  outtext(con, deflt, 1);
  outtextline(con, "):", 1);
  std::optional<std::string> answer = getname(con, NameAnswerSize, 1);
  // Parts missing from the answer come from the default: "d:new" with default D:X.DIR gives
  // D:NEW.DIR. The result is stored before any check, so a refused name is still offered next
  // time.
  cat.fileName = completename(answer, std::nullopt, deflt);
  if (con.commandAborted) return SaveResult::Aborted;
  const std::string name = *cat.fileName;

  if (checknoblank(con, name)) return SaveResult::Failed;
  if (cfg.makeBakFiles && isbackupname(name)) {
    showmessage(con, "You don't really want to use .BAK as the file extension do you?", 0);
    return SaveResult::Failed;
  }
  return writetofile(con, cat, cfg, name);
}

bool savecatalogueuntildone(Console& con, Catalogue& cat, const Config& cfg) {
  for (;;) {
    switch (savecatalogue(con, cat, cfg)) {
      case SaveResult::Saved:
        return true;
      case SaveResult::Aborted:
        return false;
      // This break leaves the switch only, so the loop asks for the name again.
      case SaveResult::Failed:
        break;
    }
  }
}

}  // namespace dlr
