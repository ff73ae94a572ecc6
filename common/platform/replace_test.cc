// The safe replacement of a file: its refusals, links, permissions and
// exclusive creation, on the tests' in-memory file system and on the host's,
// and the temporary file that a terminating signal removes.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "common/platform/fake_host.h"
#include "common/platform/fake_memoryfiles.h"
#include "common/platform/host.h"
#include "common/platform/tempfiles.h"
#include "tests/support/hosttest.h"

namespace dlr {
namespace {

/// Replaces the file with the bytes; the status of begin, or of finish
/// when begin went through.
ReplaceStatus replacewith(Files& files, const std::string& name, const std::string& bytes,
                          const std::optional<std::string>& backup = std::nullopt) {
  Replacement r(files);
  ReplaceStatus status = r.begin(name, backup);
  if (status != ReplaceStatus::Done) return status;
  if (!r.stream().puttext(bytes)) return ReplaceStatus::WriteFailed;
  return r.finish();
}

TEST(Replacement, RefusalsComeBeforeAnyStepAndChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(MemoryFiles&)> setup;
    ReplaceStatus status;
    const char* name = "X.DIR";
  } cases[] = {
      {"no write bit on the file", [](MemoryFiles& fs) { fs.put("X.DIR", "old", 0444); }, ReplaceStatus::ReadOnly},
      {"a folder of that name", [](MemoryFiles& fs) { fs.putdirectory("X.DIR"); }, ReplaceStatus::CannotCreate},
      {"no such folder", [](MemoryFiles&) {}, ReplaceStatus::CannotCreate, "NONE/X.DIR"},
      {"links in a loop", [](MemoryFiles& fs) { fs.putlink("X.DIR", "X.DIR"); }, ReplaceStatus::CannotCreate},
      {"read-only .BAK", [](MemoryFiles& fs) { fs.put("X.BAK", "bak", 0444); }, ReplaceStatus::BackupBlocked},
      {"a folder as .BAK", [](MemoryFiles& fs) { fs.putdirectory("X.BAK"); }, ReplaceStatus::BackupBlocked},
      {"folder read-only, .BAK there",
       [](MemoryFiles& fs) {
         fs.put("X.BAK", "bak");
         fs.putdirectory(".", false);
       },
       ReplaceStatus::BackupBlocked},
      {"folder read-only, no .BAK", [](MemoryFiles& fs) { fs.putdirectory(".", false); }, ReplaceStatus::BackupFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFiles fs;
    fs.put("X.DIR", "old");
    c.setup(fs);
    const auto before = fs.files();
    EXPECT_EQ(replacewith(fs, c.name, "new", "X.BAK"), c.status);
    EXPECT_EQ(fs.steps, std::vector<std::string>{});
    EXPECT_EQ(fs.files(), before);
  }
  // Without a backup a read-only folder is no refusal of the backup, but no
  // temporary file can be made in it.
  MemoryFiles fs;
  fs.put("X.DIR", "old");
  fs.putdirectory(".", false);
  EXPECT_EQ(replacewith(fs, "X.DIR", "new"), ReplaceStatus::CannotCreate);
  EXPECT_EQ(fs.files(), (std::map<std::string, std::string>{{"X.DIR", "old"}}));
}

TEST(Replacement, SymbolicLinksAreFollowedAndStay) {
  MemoryFiles fs;
  fs.put("data/MAIN.DIR", "old");
  fs.putlink("X.DIR", "data/LINK.DIR");
  fs.putlink("data/LINK.DIR", "MAIN.DIR");  // relative to the link's folder
  fs.putlink("NEW.DIR", "data/NEW.DIR");    // leads nowhere yet
  EXPECT_EQ(linkedfile(fs, "X.DIR"), "data/MAIN.DIR");
  EXPECT_EQ(linkedfile(fs, "data/MAIN.DIR"), std::nullopt);
  EXPECT_EQ(replacewith(fs, "X.DIR", "new", "data/MAIN.BAK"), ReplaceStatus::Done);
  EXPECT_EQ(replacewith(fs, "NEW.DIR", "created"), ReplaceStatus::Done);
  EXPECT_EQ(fs.files(), (std::map<std::string, std::string>{
                            {"data/MAIN.BAK", "old"}, {"data/MAIN.DIR", "new"}, {"data/NEW.DIR", "created"}}));
  EXPECT_EQ(fs.readsymlink("X.DIR"), "data/LINK.DIR");
  EXPECT_EQ(fs.readsymlink("NEW.DIR"), "data/NEW.DIR");
}

TEST(Replacement, ACrashKeepsOnlyTheBytesSyncedSoARenameBeforeTheSyncWouldLoseTheFile) {
  // The double's picture of a crash is what makes the crash tests bite: a
  // replacement that renamed before syncing would leave an empty file.
  MemoryFiles fs;
  fs.put("X.DIR", "old");
  bool existed = false;
  std::unique_ptr<Stream> s = fs.createnew("X.TMP", nullptr, existed);
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->puttext("new"));
  EXPECT_TRUE(s->close());
  fs.crashafter = fs.steps.size() + 1;
  EXPECT_TRUE(fs.renamepath("X.TMP", "X.DIR"));
  ASSERT_TRUE(fs.crashed);
  EXPECT_EQ(*fs.crashed, (std::map<std::string, std::string>{{"X.DIR", ""}}));
  EXPECT_EQ(fs.content("X.DIR"), "new");
}

// On the host's own file layer (the one the fake host passes to).
struct HostReplace : DriveTest<> {
  struct stat statof(const std::string& name) const {
    struct stat st {};
    EXPECT_EQ(stat(dir.path(name).c_str(), &st), 0) << name;
    return st;
  }

  Files& files = *host.disk.real;
};

TEST_F(HostReplace, PermissionsAndGroupAreKeptAndNoTemporaryFileStays) {
  dir.write("X.DIR", "old");
  dir.write("X.BAK", "older");
  chmod(dir.path("X.DIR").c_str(), 0600);
  // Root may give the file any group; others keep their own.
  const gid_t group = geteuid() == 0 ? 4242 : getegid();
  ASSERT_EQ(chown(dir.path("X.DIR").c_str(), static_cast<uid_t>(-1), group), 0);
  EXPECT_EQ(replacewith(files, dir.path("x.dir"), "new", dir.path("X.BAK")), ReplaceStatus::Done);
  EXPECT_EQ(dir.read("X.DIR"), "new");
  EXPECT_EQ(dir.read("X.BAK"), "old");
  for (const char* name : {"X.DIR", "X.BAK"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(statof(name).st_mode & 07777, 0600u);
    EXPECT_EQ(statof(name).st_gid, group);
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"X.BAK", "X.DIR"}));
  // A new file gets what a created file gets.
  const mode_t mask = umask(022);
  EXPECT_EQ(replacewith(files, dir.path("NEW.DIR"), "new"), ReplaceStatus::Done);
  umask(mask);
  EXPECT_EQ(statof("NEW.DIR").st_mode & 07777, 0644u);
}

TEST_F(HostReplace, FileWithoutWriteBitsIsReadOnlyEvenForRoot) {
  dir.write("X.DIR", "old");
  chmod(dir.path("X.DIR").c_str(), 0444);
  EXPECT_EQ(replacewith(files, dir.path("X.DIR"), "new"), ReplaceStatus::ReadOnly);
  EXPECT_EQ(dir.read("X.DIR"), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"X.DIR"});
}

TEST_F(HostReplace, LinkedFileIsReplacedWhereItIs) {
  std::filesystem::create_directory(dir.path("data"));
  dir.write("data/MAIN.DIR", "old");
  std::filesystem::create_symlink(dir.path("data/MAIN.DIR"), dir.path("X.DIR"));
  EXPECT_EQ(linkedfile(files, dir.path("X.DIR")), dir.path("data/MAIN.DIR"));
  EXPECT_EQ(replacewith(files, dir.path("X.DIR"), "new", dir.path("data/MAIN.BAK")), ReplaceStatus::Done);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path("X.DIR")));
  EXPECT_EQ(dir.read("X.DIR"), "new");
  EXPECT_EQ(dir.read("data/MAIN.BAK"), "old");
}

TEST_F(HostReplace, ExclusiveCreationNeverTakesANameInUse) {
  dir.write("OLD.DIR", "precious");
  std::filesystem::create_symlink(dir.path("NOWHERE.DIR"), dir.path("LINK.DIR"));
  for (const char* name : {"OLD.DIR", "LINK.DIR"}) {
    SCOPED_TRACE(name);
    bool existed = false;
    EXPECT_EQ(createexclusive(files, dir.path(name), existed), nullptr);
    EXPECT_TRUE(existed);
  }
  EXPECT_EQ(dir.read("OLD.DIR"), "precious");
  EXPECT_FALSE(std::filesystem::exists(dir.path("NOWHERE.DIR")));
  bool existed = true;
  std::unique_ptr<Stream> out = createexclusive(files, dir.path("NEW.DIR"), existed);
  ASSERT_TRUE(out);
  EXPECT_FALSE(existed);
  EXPECT_TRUE(out->puttext("merged") && out->close());
  EXPECT_EQ(dir.read("NEW.DIR"), "merged");
}

/// How a child that holds a temporary file and raises SIGTERM (deferred or
/// not) ended.
struct ChildEnd {
  int signal = 0;
  bool marked = false;  // the child got past the signal it deferred
};
ChildEnd holdandterminate(const TempDir& dir, bool deferred) {
  const std::string path = dir.path("X.DIR.tmp"), mark = dir.path("MARK");
  dir.write("X.DIR.tmp", "partial");
  pid_t pid = fork();
  if (pid == 0) {
    holdtempfile(path);
    if (deferred) {
      DeferredSignals d;
      raise(SIGTERM);
      // Still here: the signal waits until the deferral ends.
      if (access(path.c_str(), F_OK) == 0) close(creat(mark.c_str(), 0600));
    } else {
      raise(SIGTERM);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ChildEnd end;
  end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  end.marked = std::filesystem::exists(mark);
  return end;
}

TEST(TempFiles, TerminatingSignalRemovesTheHeldFileAfterTheDeferral) {
  for (bool deferred : {false, true}) {
    SCOPED_TRACE(deferred);
    TempDir dir;
    ChildEnd end = holdandterminate(dir, deferred);
    EXPECT_EQ(end.signal, SIGTERM);
    EXPECT_EQ(end.marked, deferred);
    EXPECT_FALSE(std::filesystem::exists(dir.path("X.DIR.tmp")));
  }
  // A file no longer held stays.
  TempDir dir;
  dir.write("KEPT", "x");
  EXPECT_TRUE(holdtempfile(dir.path("KEPT")));
  releasetempfile(dir.path("KEPT"));
  removetempfiles();
  EXPECT_EQ(dir.read("KEPT"), "x");
}

void customhandler(int) {}

TEST(TempFiles, HoldingPutsHandlersOnlyWhereTheDefaultWasAndGivesTheSignalsBackAsFound) {
  struct sigaction ignore {}, custom {}, was[3];
  ignore.sa_handler = SIG_IGN;
  custom.sa_handler = customhandler;
  sigaction(SIGHUP, &ignore, &was[0]);
  sigaction(SIGUSR1, &custom, &was[1]);
  sigaction(SIGUSR2, nullptr, &was[2]);
  auto handler = [](int sig) {
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    return now.sa_handler;
  };
  ASSERT_EQ(handler(SIGUSR2), SIG_DFL);
  TempDir dir;
  ASSERT_TRUE(holdtempfile(dir.path("X.tmp")));
  EXPECT_EQ(handler(SIGHUP), SIG_IGN);  // as under nohup
  EXPECT_EQ(handler(SIGUSR1), customhandler);
  EXPECT_NE(handler(SIGUSR2), SIG_DFL);
  releasetempfile(dir.path("X.tmp"));
  EXPECT_EQ(handler(SIGHUP), SIG_IGN);
  EXPECT_EQ(handler(SIGUSR1), customhandler);
  EXPECT_EQ(handler(SIGUSR2), SIG_DFL);
  sigaction(SIGHUP, &was[0], nullptr);
  sigaction(SIGUSR1, &was[1], nullptr);
  sigaction(SIGUSR2, &was[2], nullptr);
}

}  // namespace
}  // namespace dlr
