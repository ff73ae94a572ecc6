// The real host of the command-line programs: the standard streams as they
// are, the Linux file system, the clock.
#include "common/platform/commandhost.h"

#include <unistd.h>

#include <cstdlib>

#include "common/platform/extractfolder.h"
#include "common/platform/files.h"
#include "common/platform/media.h"
#include "common/platform/realservices.h"
#include "common/platform/system.h"
#include "common/platform/tempfiles.h"

namespace dlr {

namespace {

// Lends its streams, files and media by reference from objects made once in the constructor, so
// those references hold only as long as the host lives. The other calls go straight to system
// functions, or do nothing where a command-line program has no screen or keys.
class RealCommandHost : public CommandHost {
 public:
  // keys receives the host before the later members exist; NoKeyboard only stores the reference
  // and first uses it when a key is read.
  RealCommandHost()
      : keys(*this),
        disk(makehostfiles(systemgetenv)),
        out(makedescriptorstream(STDOUT_FILENO, OpenMode::WriteBinary)),
        err(makedescriptorstream(STDERR_FILENO, OpenMode::WriteBinary)),
        host(makehostmedia()) {}

  Keyboard& keyboard() override { return keys; }
  Display& display() override { return screen; }
  Files& files() override { return *disk; }
  Stream& standardoutput() override { return *out; }
  Stream& standarderror() override { return *err; }
  bool outputisterminal() override { return isatty(STDOUT_FILENO) == 1; }
  Media& media() override { return *host; }
  std::unique_ptr<ExtractFolder> extractfolder(const std::string& dir,
                                               std::string* error) override {
    return openextractfolder(dir, error);
  }

  DateTime now() override { return systemnow(); }
  void sleepms(int ms) override { systemsleep(ms); }
  uint64_t availablememory() override { return systemmemory(); }
  std::optional<std::string> getenv(const std::string& name) override { return systemgetenv(name); }
  // No break: SIGINT ends a command-line program as it ends any other.
  bool breakraised() override { return false; }
  void clearbreak() override {}
  // Host::raisebreak would raise the process's break flag; breakraised is constantly false here,
  // so there is nothing to raise.
  void raisebreak() override {}

  // std::exit does not destroy a host held by a caller's local unique_ptr, so the streams are
  // flushed here first. NoKeyboard::readchar ends up here with status 1.
  [[noreturn]] void exitprogram(int status) override {
    removetempfiles();
    out->flush();
    err->flush();
    std::exit(status);
  }
  // NoDisplay and NoKeyboard leave the terminal as it was, so there is no mode to give up or take
  // back.
  void suspendterminal() override {}
  void resumeterminal() override {}
  int runshell() override { return runhostshell(*this); }
  std::unique_ptr<Stream> openprinter(std::string& why) override {
    return openhostprinter(*this, why);
  }

 private:
  NoKeyboard keys;
  NoDisplay screen;
  std::unique_ptr<Files> disk;
  std::unique_ptr<Stream> out, err;
  std::unique_ptr<Media> host;
};

}  // namespace

std::unique_ptr<CommandHost> makecommandhost() { return std::make_unique<RealCommandHost>(); }

}  // namespace dlr
