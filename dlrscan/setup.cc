#include "dlrscan/setup.h"

#include "common/catalogue/textline.h"
#include "common/config/configfile.h"
#include "common/console/completion.h"
#include "common/platform/replace.h"

namespace dlr {

namespace {

std::string failure(ReplaceStatus status) {
  switch (status) {
    case ReplaceStatus::Done:
      return {};
    case ReplaceStatus::ReadOnly:
      return "read-only, not written";
    case ReplaceStatus::CannotCreate:
    case ReplaceStatus::BackupBlocked:
    case ReplaceStatus::BackupFailed:
      return "cannot be created";
    case ReplaceStatus::WriteFailed:
      return "write error (full disk?)";
    case ReplaceStatus::CloseFailed:
      return "error closing the new file";
    case ReplaceStatus::RenameFailed:
      return "the new file cannot take its name";
    case ReplaceStatus::NameTaken:
      return "not written: a file of that name appeared meanwhile, and is left as it is";
  }
  return "cannot be written";
}

}  // namespace

std::string printdefinitionname(Host& host) {
  return completename(std::nullopt, host.getenv("DLRPRINT"), "DLRPRINT.DEF");
}

void setnewcatalogueconfig(Config& cfg) {
  cfg = Config();
  setcategorydefaults(cfg);
  cfg.maxFiles = cfg.maxDisks = cfg.maxSubdirs = MaxLimit;
  // The old cataloguer's switch: a catalogue DLRSCAN starts lists members.
  cfg.extractArc = 1;
}

bool nametaken(Files& files, const std::string& name) {
  std::optional<std::string> path = files.hostpath(name);
  return path && files.pathstatus(*path).exists;
}

std::string writenewfile(Files& files, const std::string& name, std::string_view bytes) {
  // Given its name by a link once complete: a file that appeared meanwhile
  // is never replaced.
  Replacement out(files);
  ReplaceStatus status = out.beginnew(name);
  if (status == ReplaceStatus::Done) {
    if (writeblock(bytes.data(), bytes.size(), out.stream())) {
      status = out.finish();
    } else {
      out.abandon();
      status = ReplaceStatus::WriteFailed;
    }
  }
  return failure(status);
}

std::string writenewconfig(Files& files, const std::string& name, const Config& cfg) {
  // The screen as the programs start on it: DOS calls, 25 rows of 80.
  return failure(writeconfigfile(files, name, cfg, ConfigScreen{}, true));
}

}  // namespace dlr
