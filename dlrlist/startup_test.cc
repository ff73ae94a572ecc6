// DLRLIST's start-up on a fake host: the command-line walk, the banner
// pause on a clock that runs, the date check, and the first load by the
// names the command line gave.
#include "dlrlist/startup.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/platform/startup.h"
#include "tests/support/listertest.h"

namespace dlr {
namespace {

/// A clock that moves on by the time slept, from 14:05:09.000.
struct RunningClockHost : MemoryHost {
  // Derives the time from the milliseconds slept, so only sleeping moves the clock. Seconds carry
  // into minutes, but minutes do not carry into hours: from 14:05:09, 51500 ms slept give 9 + 51 =
  // 60 seconds, read as 14:06:00 with 50 hundredths. The hundredths set in clock are not used.
  DateTime now() override {
    ++readings;
    DateTime t = clock;
    int ms = slept % 1000;
    int s = clock.second + slept / 1000;
    t.second = s % 60;
    t.minute = clock.minute + s / 60;
    t.hundredths = ms / 10;
    return t;
  }
  int readings = 0;
};

struct StartupTest : ListerTest<RunningClockHost> {
  bool shown(std::string_view text) const {
    return host.screen.bytes.find(text) != std::string::npos;
  }

  /// Starts the program on the words; the exit status when it ended.
  std::optional<int> start(const std::vector<std::string>& words) {
    // The fake host ends the program by throwing FakeExit, so an empty result means that
    // startlister returned normally.
    try {
      startlister(l, words);
    } catch (const FakeExit& e) {
      return e.status;
    }
    return std::nullopt;
  }

  /// A configuration file written by the program's own writer.
  void writeconfig(const std::string& name) {
    // The qualification is needed: inside the class the plain name finds this member, which hides
    // the free function.
    dlr::writeconfig(dir, name);
    ASSERT_TRUE(dir.read(name));
  }
  void writecat(const std::string& name, std::string_view description) {
    ASSERT_TRUE(writefixture(dir, name, description));
  }
};

TEST_F(StartupTest, CommandLineWords) {
  // Some rows hold a rule that is easy to miss. The third name ends the walk, so the /N after "c"
  // is never seen and the drive check stays on. A "*" as second word gives no name but still sets
  // databaseNameGiven. "/N/x" has a second slash and is taken as a path, not as the switch.
  struct Case {
    std::vector<std::string> words;
    std::optional<std::string> configName;
    std::optional<std::string> database;
    bool nameGiven;
    bool driveCheck;
    const char* message;  // nullptr: none
  } cases[] = {
      {{}, {}, {}, false, true, nullptr},
      {{"MY.CNF"}, "MY.CNF", {}, false, true, nullptr},
      {{"*", "mydata"}, {}, "mydata", true, true, nullptr},
      {{"*", "*"}, {}, {}, true, true, nullptr},
      {{"a", "b", "c", "/N"},
       "a",
       "b",
       true,
       true,
       "Extra command line parameter(s) starting with c ignored"},
      {{"/X"}, {}, {}, false, true, "Bad command line parameter /X ignored"},
      {{"/"}, {}, {}, false, true, "Bad command line parameter / ignored"},
      {{"/X", "a"}, "a", {}, false, true, "Bad command line parameter /X ignored"},
      {{"/n"}, {}, {}, false, false, nullptr},
      {{"/Nx", "a", "b"}, "a", "b", true, false, nullptr},
      {{"a", "/N", "b"}, "a", "b", true, false, nullptr},
      {{"/home/me/CAT.CNF", "/home/me/CAT.DIR"},
       "/home/me/CAT.CNF",
       "/home/me/CAT.DIR",
       true,
       true,
       nullptr},
      {{"/N/x"}, "/N/x", {}, false, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.empty() ? std::string("(none)") : c.words[0] + " ...");
    // The walk writes its findings into the Lister, so each case needs a new one to start from the
    // defaults.
    Lister fresh{host};
    host.screen.bytes.clear();
    // One key for the wait after a message; a case with a message must use it up.
    keys(" ");
    EXPECT_EQ(readcommandline(fresh, c.words), c.configName);
    EXPECT_EQ(fresh.cat.fileName, c.database);
    EXPECT_EQ(fresh.loader.databaseNameGiven, c.nameGiven);
    EXPECT_EQ(fresh.loader.drivecheck.on, c.driveCheck);
    if (c.message) {
      EXPECT_TRUE(shown(std::string(c.message) + "\x1b[0;37;40m\x1b[K\x1b[1;37;40m - hit any key"))
          << host.screen.bytes;
      EXPECT_EQ(host.keys.pos, 1u);
    } else {
      EXPECT_EQ(host.screen.bytes, "");
    }
  }
}

// The first reading already counts as a change: from second 9, four changes are the readings 9,
// 10, 11 and 12, which takes at most three seconds of sleep. Two changes end at second 10, after
// at most one.
TEST_F(StartupTest, BannerPauseCountsFourSecondsValuesOrTwoWithDlricnf) {
  struct Case {
    int changes;
    int minslept, maxslept;
  } cases[] = {{4, 2000, 3000}, {2, 0, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changes);
    // The clock is computed from slept, so the time slept in the previous case would shift the
    // start of this one.
    host.slept = 0;
    host.clock.second = 9;
    host.clock.hundredths = 0;
    DateTime last = bannerpause(host, c.changes);
    EXPECT_GT(host.slept, c.minslept);
    EXPECT_LE(host.slept, c.maxslept);
    // The start time is the last reading: the seconds after the last change.
    EXPECT_EQ(last.second, 9 + c.changes - 1);
    EXPECT_EQ(last.hour, 14);
  }
}

// When the seconds never change, the pause must end by the time slept, here after about four
// seconds, and return the unchanged second 9.
TEST_F(StartupTest, BannerPauseOnAStoppedClockEnds) {
  MemoryHost stopped;
  DateTime last = bannerpause(stopped, 4);
  EXPECT_LE(stopped.slept, 4000 + 20);
  EXPECT_EQ(last.second, 9);
}

TEST_F(StartupTest, BannerThenTheStartTimeAndDate) {
  host.clock = {1989, 6, 30, 23, 59, 57, 50, 0};
  writeconfig("DISKLORE.CNF");
  host.env["DLRICNF"] = dir.path("DISKLORE.CNF");
  keys("\x1b");  // ESC at the database name
  EXPECT_EQ(start({}), std::nullopt);
  // Compares only what was written before the first screen mode sequence, which is the banner
  // alone.
  EXPECT_EQ(
      host.screen.bytes.substr(0, host.screen.bytes.find("\x1b[=2h")),
      "\r\n\r\nDLRLIST - DISKLORE custom print utility version 3.38 \r\nSeptember 7, 1988\r\n\r\n"
      "Standard version for most MS/PC-DOS machines\r\n");
  // DLRICNF: two seconds values, so the clock read 23:59:58 last.
  EXPECT_EQ(l.start.hour, 23);
  EXPECT_EQ(l.start.minute, 59);
  EXPECT_EQ(l.start.second, 58);
  EXPECT_EQ(l.start.year, 1989);
  EXPECT_EQ(l.start.month, 6);
  EXPECT_EQ(l.start.day, 30);
  EXPECT_FALSE(shown("You have not initialized the date"));
}

TEST_F(StartupTest, DateBefore1988AsksAndNoEndsAtOnce) {
  host.clock.year = 1987;
  // A bare Enter takes the default answer, which is no.
  keys("\r");
  EXPECT_EQ(start({}), 0);
  EXPECT_TRUE(
      shown("You have not initialized the date properly.  The incorrect\r\n"
            "date will be printed in the title if you print the database.\r\n\r\n\aDo you want to "
            "continue (Y/N)? "));
  EXPECT_FALSE(shown("\x1b[2J"));  // no screen clearing
  // Just one key was read, so the run ended at the question.
  EXPECT_EQ(host.keys.pos, 1u);
}

TEST_F(StartupTest, DateBefore1988AnsweredYesGoesOn) {
  host.clock.year = 1987;
  host.env["DLRICNF"] = dir.path("NONE.CNF");
  // Yes, then the configuration file's not-found message and the dialog:
  // no changes, no save.
  keys("Y \r\r");
  EXPECT_EQ(start({}), std::nullopt);
  // After a yes the implausible year is kept as the start date, not replaced.
  EXPECT_EQ(l.start.year, 1987);
  EXPECT_TRUE(shown("Current configuration info:"));
}

TEST_F(StartupTest, NamesFromTheCommandLineLoadWithoutAsking) {
  writeconfig("DISKLORE.CNF");
  // The name given is completed as a typed one: .DIR added, case ignored.
  writecat("MYDATA.DIR", "disk ONE\nfile A.COM\nfile B.COM\n");
  // The two catalogues differ in their number of files, so numFiles tells which one was loaded: 2
  // for MYDATA, 1 for the default DISKLORE.DIR, which "*" leaves in force.
  writecat("DISKLORE.DIR", "disk TWO\nfile C.COM\n");
  host.env["DLRICNF"] = dir.path("DISKLORE.CNF");
  host.env["DLRIDIR"] = dir.dir + "/";
  struct Case {
    std::vector<std::string> words;
    uint16_t files;
  } cases[] = {
      {{"*", dir.path("mydata")}, 2},
      {{"*", "*"}, 1},
      {{dir.path("DISKLORE.CNF"), dir.path("MYDATA")}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[1]);
    Lister fresh{host};
    host.screen.bytes.clear();
    // No keys at all: a start that asked for anything would have no answer to read.
    keys("");
    try {
      startlister(fresh, c.words);
    } catch (const FakeExit& e) {
      FAIL() << "ended with " << e.status << "\n" << host.screen.bytes;
    }
    EXPECT_FALSE(shown("Name of input file"));
    EXPECT_EQ(fresh.cat.numFiles, c.files);
    // The flag has been used up by the load, so a later load in the same run is not taken for one
    // with a name from the command line.
    EXPECT_FALSE(fresh.loader.databaseNameGiven);
    EXPECT_FALSE(fresh.con.promptOnScreen);
  }
}

TEST_F(StartupTest, WithoutAConfigurationFileTheDialogRunsAndNothingLoads) {
  writecat("MYDATA", "disk ONE\nfile A.COM\n");
  host.env["DLRICNF"] = dir.path("NONE.CNF");
  keys(" \r\r");  // the not-found message, no changes, no save
  EXPECT_EQ(start({"*", dir.path("MYDATA")}), std::nullopt);
  EXPECT_TRUE(shown("Current configuration info:"));
  EXPECT_TRUE(shown("Do you want to save configuration info? "));
  // The name on the command line does not lead to a load here, yet the catalogue is allocated and
  // the flag is cleared.
  EXPECT_EQ(l.cat.numFiles, 0);
  EXPECT_TRUE(l.cat.allocated);
  EXPECT_FALSE(l.loader.databaseNameGiven);
}

TEST_F(StartupTest, DlrreadyOrSlashNTurnTheDriveCheckOff) {
  host.env["DLRICNF"] = dir.path("NONE.CNF");
  struct Case {
    bool dlrready;
    std::vector<std::string> words;
    bool driveCheck;
  } cases[] = {{false, {}, true}, {true, {}, false}, {false, {"/n"}, false}};
  for (const Case& c : cases) {
    // A drive check turned off by one case would stay off in the next if the Lister were shared.
    Lister fresh{host};
    if (c.dlrready)
      host.env["DLRREADY"] = "";
    else
      host.env.erase("DLRREADY");
    keys(" \r\r");
    try {
      startlister(fresh, c.words);
    } catch (const FakeExit& e) {
      FAIL() << "ended with " << e.status;
    }
    EXPECT_EQ(fresh.loader.drivecheck.on, c.driveCheck);
  }
}

}  // namespace
}  // namespace dlr
