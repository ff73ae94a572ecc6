// The safe replacement of a file: its refusals, links, permissions, the
// new file that takes its name only whole, the stale temporary files a save
// removes and the names it must not make in a folder with the sticky bit,
// on the tests' in-memory file system and on the host's, and the temporary
// file that a terminating signal removes.
#include "common/platform/replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "common/platform/files.h"
#include "common/platform/host.h"
#include "common/platform/tempfiles.h"
#include "tests/support/fakehost.h"
#include "tests/support/hosttest.h"
#include "tests/support/memoryfiles.h"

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

using FileSet = std::map<std::string, std::string>;

TEST(Replacement, RefusalsComeBeforeAnyStepAndChangeNothing) {
  struct Case {
    const char* what;
    std::function<void(MemoryFiles&)> setup;
    ReplaceStatus status;
    const char* name = "X.DIR";
  } cases[] = {
      {"no write bit on the file", [](MemoryFiles& fs) { fs.put("X.DIR", "old", 0444); },
       ReplaceStatus::ReadOnly},
      {"a folder of that name", [](MemoryFiles& fs) { fs.putdirectory("X.DIR"); },
       ReplaceStatus::CannotCreate},
      {"no such folder", [](MemoryFiles&) {}, ReplaceStatus::CannotCreate, "NONE/X.DIR"},
      {"links in a loop", [](MemoryFiles& fs) { fs.putlink("X.DIR", "X.DIR"); },
       ReplaceStatus::CannotCreate},
      {"read-only .BAK", [](MemoryFiles& fs) { fs.put("X.BAK", "bak", 0444); },
       ReplaceStatus::BackupBlocked},
      {"a folder as .BAK", [](MemoryFiles& fs) { fs.putdirectory("X.BAK"); },
       ReplaceStatus::BackupBlocked},
      {"folder read-only, .BAK there",
       [](MemoryFiles& fs) {
         fs.put("X.BAK", "bak");
         fs.putdirectory(".", false);
       },
       ReplaceStatus::BackupBlocked},
      {"folder read-only, no .BAK", [](MemoryFiles& fs) { fs.putdirectory(".", false); },
       ReplaceStatus::BackupFailed},
      // In a folder with the sticky bit a second name of another user's
      // file could not be removed again: none is made.
      {"another user's .BAK, sticky folder",
       [](MemoryFiles& fs) {
         fs.putdirectory(".", true, true, 0);
         fs.put("X.BAK", "bak", 0666, 2000);
       },
       ReplaceStatus::BackupBlocked},
      {"another user's file, sticky folder",
       [](MemoryFiles& fs) {
         fs.putdirectory(".", true, true, 0);
         fs.put("X.DIR", "old", 0666, 2000);
       },
       ReplaceStatus::BackupFailed},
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
  EXPECT_EQ(fs.files(), (FileSet{{"X.DIR", "old"}}));
  // Nor can another user's file be replaced in a sticky folder, though
  // the user may write it; a folder of the user's own lets them.
  for (uint32_t folder : {0u, fs.user}) {
    MemoryFiles sticky;
    sticky.putdirectory(".", true, true, folder);
    sticky.put("X.DIR", "old", 0666, 2000);
    EXPECT_EQ(replacewith(sticky, "X.DIR", "new"),
              folder == 0 ? ReplaceStatus::ReadOnly : ReplaceStatus::Done);
    EXPECT_EQ(sticky.files(), (FileSet{{"X.DIR", folder == 0 ? "old" : "new"}}));
  }
}

TEST(Replacement, ANewFileTakesItsNameOnlyWholeAndNeverOneThatAppearedMeanwhile) {
  for (bool links : {true, false}) {
    SCOPED_TRACE(links ? "hard links" : "no hard links");
    MemoryFiles fs;
    fs.links = links;
    fs.putlink("LINK.DIR", "NOWHERE.DIR");
    Replacement taken(fs);
    EXPECT_EQ(taken.beginnew("LINK.DIR"), ReplaceStatus::NameTaken);
    EXPECT_EQ(fs.steps, std::vector<std::string>{});

    Replacement late(fs), fresh(fs);
    ASSERT_EQ(late.beginnew("LATE.DIR"), ReplaceStatus::Done);
    ASSERT_EQ(fresh.beginnew("NEW.DIR"), ReplaceStatus::Done);
    EXPECT_TRUE(late.stream().puttext("merged") && fresh.stream().puttext("merged"));
    fs.put("LATE.DIR", "theirs");
    EXPECT_EQ(fs.content("NEW.DIR"), std::nullopt);
    EXPECT_EQ(late.finish(), ReplaceStatus::NameTaken);
    EXPECT_EQ(fresh.finish(), ReplaceStatus::Done);
    EXPECT_EQ(fs.files(), (FileSet{{"LATE.DIR", "theirs"}, {"NEW.DIR", "merged"}}));
  }
}

TEST(Replacement, ASaveRemovesTheStaleTemporariesOfItsOwnNameThatNobodyHolds) {
  MemoryFiles fs;
  fs.put("X.DIR", "old");
  fs.put("X.BAK", "older");
  const FileSet kept = {
      {"X.DIR.dlrtmp.Ef34Gh", "a save running"},     {"X.DIR.dlrtmp.Mn78Op", "older"},
      {"Y.DIR.dlrtmp.Ij56Kl", "another name's"},     {"X.DIR.backup", "the user's own"},
      {"X.DIR.dlrtmp.Ab12C", "no temporary's name"}, {"X.DIR.dlrtmp.Ab12C-", "no temporary's name"},
  };
  for (const auto& [name, bytes] : kept)
    if (name != "X.DIR.dlrtmp.Mn78Op") fs.put(name, bytes);
  fs.lock("X.DIR.dlrtmp.Ef34Gh");
  ASSERT_EQ(fs.linkpath("X.BAK", "X.DIR.dlrtmp.Mn78Op"),
            LinkResult::Linked);  // a second name of X.BAK
  fs.put("X.DIR.dlrtmp.Ab12Cd", "killed while saving");
  fs.put("NEW.DIR.dlrtmp.Qr90St", "killed while merging");
  EXPECT_EQ(replacewith(fs, "X.DIR", "new"), ReplaceStatus::Done);
  Replacement merge(fs);
  ASSERT_EQ(merge.beginnew("NEW.DIR"), ReplaceStatus::Done);
  EXPECT_EQ(merge.finish(), ReplaceStatus::Done);
  FileSet now = kept;
  now.insert({{"X.DIR", "new"}, {"X.BAK", "older"}, {"NEW.DIR", ""}});
  EXPECT_EQ(fs.files(), now);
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
  EXPECT_EQ(fs.files(),
            (std::map<std::string, std::string>{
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

// On the host's own file layer (the one FakeHost passes to), so on the real
// disk: its modes, groups, links and sticky folders are what is tested.
struct HostReplace : DriveTest<HostTest<FakeHost>> {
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
  EXPECT_EQ(replacewith(files, dir.path("X.DIR"), "new", dir.path("data/MAIN.BAK")),
            ReplaceStatus::Done);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path("X.DIR")));
  EXPECT_EQ(dir.read("X.DIR"), "new");
  EXPECT_EQ(dir.read("data/MAIN.BAK"), "old");
}

TEST_F(HostReplace, ANewFileTakesItsNameOnlyWholeAndNeverOneInUse) {
  dir.write("OLD.DIR", "precious");
  std::filesystem::create_symlink(dir.path("NOWHERE.DIR"), dir.path("LINK.DIR"));
  for (const char* name : {"OLD.DIR", "LINK.DIR"}) {
    SCOPED_TRACE(name);
    Replacement r(files);
    EXPECT_EQ(r.beginnew(dir.path(name)), ReplaceStatus::NameTaken);
  }
  EXPECT_EQ(dir.read("OLD.DIR"), "precious");
  EXPECT_FALSE(std::filesystem::exists(dir.path("NOWHERE.DIR")));

  const mode_t mask = umask(022);
  Replacement late(files), fresh(files);
  ASSERT_EQ(late.beginnew(dir.path("LATE.DIR")), ReplaceStatus::Done);
  ASSERT_EQ(fresh.beginnew(dir.path("NEW.DIR")), ReplaceStatus::Done);
  umask(mask);
  EXPECT_TRUE(late.stream().puttext("merged") && fresh.stream().puttext("merged"));
  EXPECT_FALSE(dir.read("NEW.DIR").has_value());
  dir.write("LATE.DIR", "theirs");
  EXPECT_EQ(late.finish(), ReplaceStatus::NameTaken);
  EXPECT_EQ(fresh.finish(), ReplaceStatus::Done);
  EXPECT_EQ(dir.read("LATE.DIR"), "theirs");
  EXPECT_EQ(dir.read("NEW.DIR"), "merged");
  EXPECT_EQ(statof("NEW.DIR").st_mode & 07777, 0644u);
  EXPECT_EQ(statof("NEW.DIR").st_nlink, 1u);
  EXPECT_EQ(names(), (std::vector<std::string>{"LATE.DIR", "LINK.DIR", "NEW.DIR", "OLD.DIR"}));
}

TEST_F(HostReplace, ASaveRemovesTheStaleTemporariesOfItsOwnNameThatNobodyHolds) {
  dir.write("X.DIR", "old");
  dir.write("X.BAK", "older");
  dir.write("X.DIR.dlrtmp.Ab12Cd", "killed while saving");
  dir.write("X.DIR.dlrtmp.Ef34Gh", "a save running");
  dir.write("Y.DIR.dlrtmp.Ij56Kl", "another name's");
  dir.write("X.DIR.backup", "the user's own");
  ASSERT_EQ(link(dir.path("X.BAK").c_str(), dir.path("X.DIR.dlrtmp.Mn78Op").c_str()), 0);
  std::filesystem::create_symlink(dir.path("X.BAK"), dir.path("X.DIR.dlrtmp.Uv12Wx"));
  // Held by the process that writes it (another open file, so another lock).
  const int held = open(dir.path("X.DIR.dlrtmp.Ef34Gh").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(replacewith(files, dir.path("X.DIR"), "new", dir.path("X.BAK")), ReplaceStatus::Done);
  close(held);
  EXPECT_EQ(names(), (std::vector<std::string>{"X.BAK", "X.DIR", "X.DIR.backup",
                                               "X.DIR.dlrtmp.Ef34Gh", "X.DIR.dlrtmp.Mn78Op",
                                               "X.DIR.dlrtmp.Uv12Wx", "Y.DIR.dlrtmp.Ij56Kl"}));
  EXPECT_EQ(dir.read("X.DIR.dlrtmp.Mn78Op"), "older");
  // Once nobody holds it, the next save takes it away.
  EXPECT_EQ(replacewith(files, dir.path("X.DIR"), "newer"), ReplaceStatus::Done);
  EXPECT_FALSE(dir.read("X.DIR.dlrtmp.Ef34Gh").has_value());
}

// A save's own temporary file is locked from its creation to its last step,
// the close included, so no other save takes it for a stale one.
TEST_F(HostReplace, TheTemporaryFileIsLockedUntilItHasItsName) {
  dir.write("X.DIR", "old");
  Replacement r(files);
  ASSERT_EQ(r.begin(dir.path("X.DIR")), ReplaceStatus::Done);
  std::vector<std::string> now = names();
  ASSERT_EQ(now.size(), 2u);
  const std::string temp = dir.path(now[1]);
  EXPECT_FALSE(files.removeunlocked(temp));
  ASSERT_TRUE(r.stream().close());
  EXPECT_FALSE(files.removeunlocked(temp));
  r.abandon();
  EXPECT_EQ(names(), std::vector<std::string>{"X.DIR"});
}

/// The id of the user "nobody" and of its group; none when there is none.
std::optional<std::pair<uid_t, gid_t>> nobody() {
  const passwd* pw = getpwnam("nobody");
  if (!pw || pw->pw_uid == 0) return std::nullopt;
  return std::pair{pw->pw_uid, pw->pw_gid};
}

// As another user than the owner of the folder and its .BAK (root here):
// the save is refused before it makes anything, so nothing is left that the
// user could not remove; with a .BAK of the user's own it goes through.
TEST_F(HostReplace, InAStickyFolderNothingIsMadeThatTheUserCannotRemove) {
  const auto user = nobody();
  if (geteuid() != 0 || !user)
    GTEST_SKIP() << "needs root and a user nobody to run as another user";
  ASSERT_EQ(chmod(dir.dir.c_str(), 01777), 0);
  struct Case {
    const char* what;
    bool bakmine, dirmine, backup;
    ReplaceStatus status;
  } cases[] = {
      {"another user's .BAK", false, true, true, ReplaceStatus::BackupBlocked},
      {"another user's catalogue, with a .BAK", true, false, true, ReplaceStatus::BackupFailed},
      {"another user's catalogue", true, false, false, ReplaceStatus::ReadOnly},
      {"both the user's", true, true, true, ReplaceStatus::Done},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("X.DIR", "old");
    dir.write("X.BAK", "older");
    for (auto [name, mine] : {std::pair{"X.DIR", c.dirmine}, std::pair{"X.BAK", c.bakmine}}) {
      ASSERT_EQ(chmod(dir.path(name).c_str(), 0666), 0);
      ASSERT_EQ(chown(dir.path(name).c_str(), mine ? user->first : 0, mine ? user->second : 0), 0);
    }
    const pid_t pid = fork();
    if (pid == 0) {
      if (setgid(user->second) != 0 || setuid(user->first) != 0) _exit(100);
      if (access(dir.dir.c_str(), W_OK | X_OK) != 0) _exit(101);
      std::unique_ptr<Files> own = makehostfiles([](const std::string&) { return std::nullopt; });
      const std::optional<std::string> bak =
          c.backup ? std::optional(dir.path("X.BAK")) : std::nullopt;
      _exit(static_cast<int>(replacewith(*own, dir.path("X.DIR"), "new", bak)));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100) << "cannot become nobody";
    if (WEXITSTATUS(status) == 101) GTEST_SKIP() << "nobody cannot reach " << dir.dir;
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(c.status));
    EXPECT_EQ(names(), (std::vector<std::string>{"X.BAK", "X.DIR"}));
    const bool done = c.status == ReplaceStatus::Done;
    EXPECT_EQ(dir.read("X.DIR"), done ? "new" : "old");
    EXPECT_EQ(dir.read("X.BAK"), done ? "old" : "older");
  }
}

// The temporary files held against signals are real files a real child
// process leaves or removes: these tests use the real disk.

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
  struct sigaction ignore {
  }, custom{}, was[3];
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
