/*
 * Drives the catalogue loader against files held in memory and checks the counts, entries,
 * messages and screen output of each load. A test describes a database in text, writefixture turns
 * that into a file, and load or run types the keys and calls getdlr; two tests call readcatalogue
 * and readsizedcatalogue directly. The catalogue is also written back, so a whole load can be
 * compared byte for byte. Catalogue, loader and host keep their state between the loads of one
 * test, so a later load meets the name, texts and flags the earlier one left.
 */
#include "common/catalogue/loader.h"

#include <gtest/gtest.h>

#include "common/platform/memorystream.h"
#include "tests/support/fixtures.h"
#include "tests/support/hosttest.h"
#include "tests/support/transcript.h"

namespace dlr {
namespace {

// Two disks, root and two subdirectories, and `files` files FILE0.TXT ...
// on disk 0, each with a comment; damage lines may follow.
std::string plaincatalogue(int files, const std::string& damage = "") {
  std::string d = "disk A\ndisk B\nsubdir \\X disk=0\nsubdir \\Y disk=1\n";
  for (int i = 0; i < files; ++i)
    d += "file FILE" + std::to_string(i) + ".TXT disk=0 comment=c" + std::to_string(i) + "\n";
  // Damage lines come last because they cut or alter a database whose records are already
  // described.
  return d + damage;
}

class LoaderTest : public HostConsoleTest<ScreenSettings> {
 protected:
  // These table sizes are the limits getdlr applies: 12 files fit in the 20 entries, 21 are
  // refused as too large.
  LoaderTest() { allocatecatalogue(cat, host, 5, 5, 20); }

  std::string fixture(const std::string& name, const std::string& description) {
    EXPECT_TRUE(writefixture(dir, name, description));
    return dir.path(name);
  }
  std::string bytesof(const std::string& name) { return dir.read(name).value_or(""); }

  // Runs getdlr on `path`, answering the name prompt with Enter, then the
  // given keys; every key must be read.
  void load(const std::string& path, const std::string& keys = "") {
    // getdlr completes this name into the default of its prompt, so the Enter that follows selects
    // exactly this path. With unsaved disks in core the Y/N question would come before the prompt
    // and meet that Enter first; such tests call run instead.
    cat.fileName = path;
    run("\r" + keys);
  }
  void run(const std::string& keys) {
    host.keys.type(keys);
    // Old output goes first, so shows and count see this load alone.
    host.screen.bytes.clear();
    getdlr(con, cat, loader);
    // A key left over means that a prompt or a wait for a key did not happen.
    EXPECT_EQ(host.keys.pos, host.keys.script.size()) << shown();
  }
  const std::string& shown() const { return host.screen.bytes; }
  bool shows(const std::string& text) const { return shown().find(text) != std::string::npos; }

  void expectempty() {
    EXPECT_EQ(cat.numDisks, 0);
    EXPECT_EQ(cat.numFiles, 0);
    // The assertion leaves this helper before subdirs[0] is touched when the count is wrong; the
    // calling test goes on.
    ASSERT_EQ(cat.numSubdirs, 1);
    EXPECT_EQ(cat.subdirs[0].path, "Root");
    EXPECT_EQ(cat.subdirs[0].disk, 0);
    expectnostraytexts();
  }
  // Entries beyond the counts hold no texts.
  void expectnostraytexts() {
    for (size_t i = cat.numSubdirs; i < cat.subdirs.size(); ++i)
      EXPECT_EQ(cat.subdirs[i].path, "") << i;
    for (size_t i = cat.numFiles; i < cat.files.size(); ++i) {
      EXPECT_FALSE(cat.files[i].comment) << i;
      EXPECT_FALSE(cat.files[i].category) << i;
    }
  }
  // The catalogue in core written back by the catalogue writer.
  std::string written() {
    // Writing to memory gives the bytes to hold against a fixture file or an earlier snapshot.
    MemoryStream out;
    EXPECT_TRUE(writecatalogue(cat, out));
    return out.data;
  }

  // The directory refers to the host of the base class, which is constructed before any member
  // here.
  MemoryDir dir{host.memfiles, "/test"};
  Catalogue cat;
  Loader loader;
};

TEST_F(LoaderTest, LoadsEveryFieldAsWritten) {
  const std::string long254(254, 'L');
  // The description sets the indices checked below. The root is subdirectory 0, so GAMES is 1 and
  // ARC is 2. The two comment lines take file entries 0 and 1, which puts COMMAND.COM at 2,
  // PAC.ARC at 3, PAC.EXE at 4 and TAIL.X at 8, nine entries in all.
  std::string path =
      fixture("CAT.DIR",
              "disk WORK total=362496 free=1024 files=3 subdirs=2 date=03/27/88 boot=Y\n"
              "disk \"SHORT\\n\" raw boot=0x20\n"
              "disk \"\\xC4LPHA\"\n"
              "subdir \\GAMES disk=0 label=games\n"
              "subdir \\GAMES\\ARC disk=0\n"
              "diskcomment \"Work disk\" category=BACKUP disk=0\n"
              "dircomment games \"Games live here\"\n"
              "file COMMAND.COM size=25307 date=03/17/87 time=12:00:00 disk=0\n"
              "file PAC.ARC dir=games size=40000 label=pac\n"
              "file PAC.EXE member=pac size=61234 comment=\"The game\"\n"
              "file LONG.TXT disk=1 comment=" +
                  long254 +
                  "\n"
                  "file CRLF.TXT disk=2 comment=\"line\\r\"\n"
                  "file EMPTY. comment=\"\" category=\"\"\n"
                  "file TAIL.X nametail=\"\\x01\\x02\" exttail=\"\\xFF\"\n");
  load(path);
  EXPECT_TRUE(shows("\r\nLoading from " + path + "..."));
  EXPECT_TRUE(shows("\r\n\r\nReady"));
  EXPECT_FALSE(shows("Freeing"));  // nothing was loaded before
  EXPECT_FALSE(cat.unsaved);
  EXPECT_TRUE(cat.loaded);
  EXPECT_EQ(cat.fileName, path);

  ASSERT_EQ(cat.numDisks, 3);
  ASSERT_EQ(cat.numSubdirs, 3);
  ASSERT_EQ(cat.numFiles, 9);
  const DiskEntry& work = cat.disks[0];
  EXPECT_EQ(work.name, "WORK       ");
  EXPECT_EQ(work.totalBytes(), 362496u);
  EXPECT_EQ(work.freeBytes(), 1024u);
  // These two counts are fields stored in the disk's record, taken as the file gives them; they
  // are not recounted from the nine file entries.
  EXPECT_EQ(work.fileCount(), 3);
  EXPECT_EQ(work.subdirCount(), 2);
  // The date packs years since 1980, month and day: 03/27/88 is 8, 3 and 27, which makes 4096 + 96
  // + 27 = 4219.
  EXPECT_EQ(work.dateIndexed(), (8 << 9) | (3 << 5) | 27);
  EXPECT_EQ(work.bootable(), 'Y');
  // A raw name comes through without padding, its line feed included, while WORK above was filled
  // up to 11 characters.
  EXPECT_EQ(cat.disks[1].name, "SHORT\n");
  EXPECT_EQ(cat.disks[1].bootable(), ' ');
  EXPECT_EQ(cat.disks[2].name, padvolumename("\xC4LPHA"));  // bit 7 kept in volume names
  EXPECT_EQ(cat.subdirs[1].path, "\\GAMES");
  EXPECT_EQ(cat.subdirs[2].path, "\\GAMES\\ARC");

  const FileEntry& diskcomment = cat.files[0];
  EXPECT_TRUE(diskcomment.isCommentEntry());
  EXPECT_EQ(diskcomment.parent(), 0);
  EXPECT_EQ(diskcomment.comment, "Work disk");
  EXPECT_EQ(diskcomment.category, "BACKUP");
  EXPECT_TRUE(cat.files[1].isCommentEntry());
  // The parent of a directory comment is the index of its subdirectory, here 1 for GAMES.
  EXPECT_EQ(cat.files[1].parent(), 1);
  EXPECT_EQ(cat.files[1].comment, "Games live here");
  EXPECT_FALSE(cat.files[1].category);

  const FileEntry& command = cat.files[2];
  EXPECT_EQ(command.name(), "COMMAND");
  EXPECT_EQ(command.ext(), "COM");
  EXPECT_EQ(command.size(), 25307u);
  EXPECT_EQ(command.date(), (7 << 9) | (3 << 5) | 17);
  // The hour stands above 11 bits of minutes and seconds, so noon is 12 * 2048 = 24576.
  EXPECT_EQ(command.time(), 12 << 11);
  EXPECT_FALSE(command.comment);
  // PAC.EXE is described by its archive alone and names no directory, yet it must be found in
  // subdirectory 1, the one of archive entry 3.
  EXPECT_TRUE(isarcmember(cat, 4));
  EXPECT_EQ(arcfileof(cat, 4), 3);
  EXPECT_EQ(filesubdir(cat, 4), 1);
  EXPECT_EQ(cat.files[4].comment, "The game");
  EXPECT_EQ(cat.files[5].comment, long254);
  EXPECT_EQ(filedisk(cat, 5), 1);
  // Only the line feed ends a text; a carriage return before it stays part of the comment.
  EXPECT_EQ(cat.files[6].comment, "line\r");
  EXPECT_EQ(cat.files[7].comment, "");  // present and empty, not absent
  EXPECT_EQ(cat.files[7].category, "");
  // The extra tail bytes of this entry must not show in the name; the comparison below proves that
  // they were kept all the same.
  EXPECT_EQ(cat.files[8].name(), "TAIL");

  // Written back, every byte is the file's, the bytes after the
  // terminators included.
  EXPECT_EQ(written(), bytesof("CAT.DIR"));
}

TEST_F(LoaderTest, ClearsBitSevenOfTextsAndTakesAnyFlagAsPresent) {
  // Clearing bit 7 turns C7 into 47, the letter G, C1 into A and E2 into b. The volume name is the
  // exception and keeps its C4. The flags x and 7F both count as present, so a reader that
  // accepted one fixed flag value would lose these texts.
  load(fixture("HI.DIR",
               "disk \"\\xC4LPHA\"\n"
               "subdir \"\\\\\\xC7AMES\"\n"
               "file A.B comment=\"\\xC1BC\" category=\"\\xE2ig\" commentflag=x categoryflag=0x7F\n"
               "file C.D\n"));
  ASSERT_EQ(cat.numFiles, 2);
  EXPECT_EQ(cat.disks[0].name, padvolumename("\xC4LPHA"));
  EXPECT_EQ(cat.subdirs[1].path, "\\GAMES");
  EXPECT_EQ(cat.files[0].comment, "ABC");
  EXPECT_EQ(cat.files[0].category, "big");
  EXPECT_EQ(cat.files[1].name(), "C");
  EXPECT_FALSE(cat.files[1].comment);
}

TEST_F(LoaderTest, ReleaseOneFileHasNoCategories) {
  // The version line makes the loader read file records without a category. B.TXT has no comment
  // and C.TXT follows it, so a reader that still expected category data would be out of step by
  // the third name.
  load(fixture("OLD.DIR",
               "version 1.00\ndisk OLD\n"
               "file A.TXT comment=first\nfile B.TXT\nfile C.TXT comment=third\n"));
  ASSERT_EQ(cat.numFiles, 3);
  EXPECT_EQ(cat.files[0].comment, "first");
  EXPECT_FALSE(cat.files[1].comment);
  EXPECT_EQ(cat.files[2].name(), "C");
  EXPECT_EQ(cat.files[2].comment, "third");
  for (uint16_t i = 0; i < 3; ++i) EXPECT_FALSE(cat.files[i].category) << i;
  EXPECT_TRUE(shows("Ready"));
}

TEST_F(LoaderTest, RefusesCatalogueBeyondEachLimit) {
  // Small tables let a file reach each limit exactly and then pass it by one.
  allocatecatalogue(cat, host, 2, 3, 4);
  auto catalogue = [](int disks, int subdirs, int files) {
    std::string d;
    for (int i = 0; i < disks; ++i) d += "disk D" + std::to_string(i) + "\n";
    // The loop starts at 1 because the root is counted as well: for three subdirectories only S1
    // and S2 are written.
    for (int i = 1; i < subdirs; ++i) d += "subdir \\S" + std::to_string(i) + " disk=0\n";
    for (int i = 0; i < files; ++i) d += "file F" + std::to_string(i) + ". disk=0 comment=x\n";
    return d;
  };
  // Counts equal to the table sizes must load, since only a greater count is refused.
  load(fixture("FULL.DIR", catalogue(2, 3, 4)));
  EXPECT_TRUE(shows("Ready"));
  EXPECT_EQ(cat.numDisks, 2);
  EXPECT_EQ(cat.numSubdirs, 3);
  EXPECT_EQ(cat.numFiles, 4);

  // Each case passes a single limit by one, so all three comparisons are tested on their own.
  struct Case {
    int disks, subdirs, files;
  } cases[] = {{3, 3, 4}, {2, 4, 4}, {2, 3, 5}};
  for (const Case& c : cases) {
    load(fixture("BIG.DIR", catalogue(c.disks, c.subdirs, c.files)), "x");
    std::string message = "Database too large, has " + std::to_string(c.files) + " files, " +
                          std::to_string(c.subdirs) + " subdirectories, " +
                          std::to_string(c.disks) + " disks";
    EXPECT_TRUE(shows(message)) << shown();
    EXPECT_TRUE(shows("Configuration info must be changed to read this database."));
    // The first message neither beeps nor waits for a key, the second waits without a beep.
    EXPECT_EQ(count(shown(), "\a"), 1u) << message;
    EXPECT_EQ(count(shown(), " - hit any key"), 1u) << message;
    // The old catalogue was released before the header was read, so a refusal leaves nothing of
    // FULL.DIR either.
    expectempty();
    EXPECT_FALSE(shows("Ready"));
    // Loaded before, so the next load reads without asking
    load(fixture("FULL.DIR", catalogue(2, 3, 4)));
    EXPECT_EQ(cat.numFiles, 4);
  }
}

TEST_F(LoaderTest, ReadErrorsGiveTheProgressOfTheLoad) {
  // The three numbers do not advance alike. The disk and file numbers are set before their record
  // is read, the subdirectory number only after it. A cut inside the second disk therefore reports
  // 1, while a cut inside the third subdirectory, index 2, also reports 1. The counters start at
  // -1, which is what a failure in the header shows.
  struct Case {
    std::string damage;
    std::string numbers;
    std::string lastgood;  // empty: no second message
  } cases[] = {
      {"truncate 12", "-1, -1, -1", ""},       // inside the version line
      {"truncate 18", "-1, -1, -1", ""},       // inside the counts
      {"header subdirs=0", "-1, -1, -1", ""},  // no root
      {"truncate 50", "1, -1, -1", ""},        // inside the second disk
      {"truncate 86", "1, 1, -1", ""},         // inside the third subdirectory
      {"truncate file=0", "1, 2, 0", ""},      // inside the first file
      {"truncate file=9", "1, 2, 9",
       "FILE8.TXT on " + padvolumename("A") + " and FILE9.TXT on " + padvolumename("A")},
      {"truncate file=11 offset=1", "1, 2, 11",
       "FILE10.TXT on " + padvolumename("A") + " and F. on " + padvolumename("A")},
  };
  for (const Case& c : cases) {
    // A good catalogue is loaded first, so every case also has old data that must be gone after
    // the failure.
    load(fixture("CAT.DIR", plaincatalogue(12)));
    ASSERT_EQ(cat.numFiles, 12);
    // Each message waits for a key. The second one needs a file before the bad one, so it appears
    // from file index 1 on and then takes a second x.
    load(fixture("BAD.DIR", plaincatalogue(12, c.damage)), c.lastgood.empty() ? "x" : "xx");
    EXPECT_TRUE(shows("Error reading database, nv, ns, nf = " + c.numbers + "."))
        << c.damage << shown();
    if (c.lastgood.empty()) {
      EXPECT_FALSE(shows("Last good")) << c.damage;
    } else {
      // In the last case a single byte of the name was read, which gives F with an empty
      // extension; the disk number was not reached and counts as 0, so the volume is A.
      EXPECT_TRUE(shows("Last good, first bad: " + c.lastgood)) << c.damage << shown();
      EXPECT_EQ(count(shown(), "\a"), 1u) << c.damage;  // the second message does not beep
    }
    EXPECT_FALSE(shows("Ready"));
    expectempty();
  }
}

// The programs without a console (DLRSCAN, DLRFIND) get the same texts and
// flags from readcatalogue that getdlr shows.
TEST_F(LoaderTest, ReadCatalogueReturnsTheMessagesWithoutAConsole) {
  // The last case traces the text budget of 8 bytes. Each path costs its length plus one: Root
  // takes 5 and leaves 3, \X takes 3 and leaves 0, and \Y no longer fits. The case before it has
  // 21 files for 20 entries. UINT64_MAX keeps memory out of the other results.
  struct Case {
    std::string description;
    uint64_t memory;
    LoadEnd end;
    std::vector<std::pair<std::string, int>> messages;
  } cases[] = {
      {plaincatalogue(3), UINT64_MAX, LoadEnd::Done, {}},
      {plaincatalogue(3, "truncate file=2"),
       UINT64_MAX,
       LoadEnd::ReadError,
       {{"Error reading database, nv, ns, nf = 1, 2, 2.", 0},
        {"Last good, first bad: FILE1.TXT on " + padvolumename("A") + " and FILE2.TXT on " +
             padvolumename("A"),
         MsgNoBeep}}},
      {plaincatalogue(21),
       UINT64_MAX,
       LoadEnd::TooLarge,
       {{"Database too large, has 21 files, 3 subdirectories, 2 disks", MsgNoWait},
        {"Configuration info must be changed to read this database.", MsgNoBeep}}},
      {plaincatalogue(3),
       8,
       LoadEnd::OutOfCore,
       {{"Out of core in routine getdlr, quit and restart recommended", 0}}},
  };
  for (const Case& c : cases) {
    std::string path = fixture("CAT.DIR", c.description);
    MemoryStream in(bytesof("CAT.DIR"));
    // readcatalogue requires the texts of the former catalogue to be released already; getdlr does
    // this itself, a direct caller has to.
    freecatalogue(con, cat);
    LoadResult r = readcatalogue(cat, in, path, c.memory);
    EXPECT_EQ(r.end, c.end) << c.description;
    ASSERT_EQ(r.messages.size(), c.messages.size()) << c.description;
    for (size_t i = 0; i < c.messages.size(); ++i) {
      EXPECT_EQ(r.messages[i].text, c.messages[i].first);
      EXPECT_EQ(r.messages[i].flags, c.messages[i].second);
    }
    if (c.end == LoadEnd::Done) {
      EXPECT_EQ(cat.numFiles, 3);
      EXPECT_EQ(written(), bytesof("CAT.DIR"));
    } else {
      expectempty();
    }
  }
  // A wrong first line is told by one message that uses the name passed in; the stream itself has
  // no name.
  MemoryStream other("NOTADISK\n");
  freecatalogue(con, cat);
  LoadResult r = readcatalogue(cat, other, "X.DIR", UINT64_MAX);
  EXPECT_EQ(r.end, LoadEnd::NotDatabase);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].text, "X.DIR is not a DISKLORE database!");
  expectempty();
}

TEST_F(LoaderTest, SizedLoadAllocatesTheTablesForTheFilesCounts) {
  std::string path = fixture("CAT.DIR", plaincatalogue(3));
  // The limits are wider than the file's counts, so tables made for the limits would show 5, 5 and
  // 20 below instead of 2, 3 and 3.
  const LoadLimits limits{5, 5, 20};
  Catalogue sized;
  MemoryStream in(bytesof("CAT.DIR"));
  LoadResult r = readsizedcatalogue(sized, host, in, path, limits);
  ASSERT_EQ(r.end, LoadEnd::Done);
  EXPECT_EQ(sized.maxDisks(), 2);
  EXPECT_EQ(sized.maxSubdirs(), 3);
  EXPECT_EQ(sized.maxFiles(), 3);
  EXPECT_EQ(sized.files[2].comment, "c2");
  MemoryStream out;
  ASSERT_TRUE(writecatalogue(sized, out));
  EXPECT_EQ(out.data, bytesof("CAT.DIR"));

  // The limits are checked as the tables' sizes are; tables that do not fit
  // the memory are out of core.
  struct Case {
    LoadLimits limits;
    uint64_t memory;
    LoadEnd end;
    std::string first;
  } cases[] = {
      {{5, 5, 2},
       1u << 30,
       LoadEnd::TooLarge,
       "Database too large, has 3 files, 3 subdirectories, 2 disks"},
      {{1, 5, 20},
       1u << 30,
       LoadEnd::TooLarge,
       "Database too large, has 3 files, 3 subdirectories, 2 disks"},
      {limits, 100, LoadEnd::OutOfCore,
       "Out of core in routine getdlr, quit and restart recommended"},
  };
  for (const Case& c : cases) {
    host.memory = c.memory;
    // A new catalogue for each case keeps the tables of one load from serving the next.
    Catalogue other;
    MemoryStream again(bytesof("CAT.DIR"));
    LoadResult refused = readsizedcatalogue(other, host, again, path, c.limits);
    EXPECT_EQ(refused.end, c.end) << c.first;
    ASSERT_FALSE(refused.messages.empty());
    EXPECT_EQ(refused.messages[0].text, c.first);
    EXPECT_EQ(other.numFiles, 0);
    EXPECT_EQ(other.numDisks, 0);
  }
}

TEST_F(LoaderTest, LastGoodLineShowsQuestionMarksForADiskOutsideTheTable) {
  std::string d = "disk A\ndisk B\n";
  // F0 to F7 are entries 0 to 7, so F8 is the last good entry and F9, index 9, the bad one. The
  // cut lies far enough into F9's record that its name and disk number were read.
  for (int i = 0; i < 8; ++i) d += "file F" + std::to_string(i) + ".TXT disk=0\n";
  d += "file F8.TXT disk=7\nfile F9.TXT disk=1\ntruncate file=9 offset=24\n";
  load(fixture("BAD.DIR", d), "xx");
  // The subdirectory number is 0 because the root is the only subdirectory.
  EXPECT_TRUE(shows("Error reading database, nv, ns, nf = 1, 0, 9.")) << shown();
  // Disk 7 does not exist among two disks. Reading does not reject such a number, so the message
  // must cope with it and shows eleven question marks in place of the volume name.
  EXPECT_TRUE(
      shows("Last good, first bad: F8.TXT on ??????????? and F9.TXT on " + padvolumename("B")))
      << shown();
  expectempty();
}

TEST_F(LoaderTest, MissingLastLineFeedIsAReadError) {
  std::string complete = "disk A\nfile A.TXT comment=a category=last\n";
  load(fixture("OK.DIR", complete));
  EXPECT_EQ(cat.numFiles, 1);
  EXPECT_EQ(cat.files[0].category, "last");
  // The line feed ends the last category, so without it that text is incomplete and file 0 counts
  // as bad. With no good file before it there is one message and one key.
  load(fixture("BAD.DIR", complete + "nofinallf\n"), "x");
  EXPECT_TRUE(shows("Error reading database, nv, ns, nf = 0, 0, 0."));
  expectempty();
}

TEST_F(LoaderTest, OtherFileReleasesTheOldCatalogueAndLeavesItEmpty) {
  load(fixture("CAT.DIR", plaincatalogue(3)));
  ASSERT_EQ(cat.numFiles, 3);
  // One wrong letter in the first line is enough to make the file no database.
  std::string path = fixture("OTHER.DIR", "magic DISKLORF\ndisk A\n");
  load(path, "x");
  EXPECT_TRUE(shows("Freeing previously used space, may take a while for large database..."));
  EXPECT_TRUE(shows(path + " is not a DISKLORE database!")) << shown();
  EXPECT_FALSE(shows("Error reading"));
  expectempty();
  EXPECT_TRUE(cat.loaded);  // left as it was by a failed load
  // The name was stored before the file was opened and stays as the default for the next prompt.
  EXPECT_EQ(cat.fileName, path);
}

TEST_F(LoaderTest, WaysOutBeforeTheFileIsOpenLeaveTheCatalogue) {
  std::string path = fixture("CAT.DIR", plaincatalogue(3));
  load(path);
  ASSERT_EQ(cat.numFiles, 3);
  // The snapshot holds the catalogue as bytes, so a change in any count or entry by a load that
  // was given up would show.
  std::string before = written();

  run("\x1b");  // ESC at the name prompt
  EXPECT_TRUE(con.commandAborted);
  EXPECT_TRUE(shows("*** Command aborted ***"));
  EXPECT_EQ(written(), before);

  cat.fileName = dir.path("NONE.DIR");
  // Enter accepts the missing file's name, x answers the wait of the message.
  run("\rx");
  EXPECT_TRUE(shows("File " + dir.path("NONE.DIR") + " not found")) << shown();
  EXPECT_FALSE(shows("Freeing"));
  EXPECT_EQ(written(), before);
  EXPECT_EQ(cat.fileName, dir.path("NONE.DIR"));  // offered again next time

  // The drive check comes before the open, so the message names the drive and not the file.
  host.memfiles.drives['B'] = DriveState::NoSuchDrive;
  cat.fileName = "B:CAT.DIR";
  run("\rx");
  EXPECT_TRUE(shows("Invalid drive mode letter B:"));
  EXPECT_EQ(written(), before);

  cat.unsaved = true;
  cat.fileName = path;
  // The unsaved question comes before the name prompt, so n ends the command with a single key.
  run("n");
  EXPECT_TRUE(shows("Database has not been saved, reading will destroy the in-core data."));
  EXPECT_FALSE(shows("Name of input file"));
  EXPECT_EQ(written(), before);
  EXPECT_TRUE(cat.unsaved);

  // y answers the question and Enter the prompt; a load that succeeds clears the unsaved mark.
  run("y\r");
  EXPECT_TRUE(shows("Ready"));
  EXPECT_FALSE(cat.unsaved);
}

TEST_F(LoaderTest, UnsavedQuestionNeedsDisksInCore) {
  cat.unsaved = true;  // no disks: nothing to lose
  // If the question were asked, the Enter meant for the name prompt would reach it first.
  load(fixture("CAT.DIR", plaincatalogue(1)));
  EXPECT_FALSE(shows("Database has not been saved"));
  EXPECT_TRUE(shows("Ready"));
}

TEST_F(LoaderTest, NamePromptOffersTheCompletedDefault) {
  MemoryDir driveb(host.memfiles, "/B:");
  // The two catalogues hold one and two files, so numFiles tells which was loaded.
  EXPECT_TRUE(writefixture(driveb, "CAT/DISKLORE.DIR", plaincatalogue(1)));
  EXPECT_TRUE(writefixture(driveb, "CAT/X.DIR", plaincatalogue(2)));
  host.env["DLRIDIR"] = "B:\\CAT\\";

  // No name was set in the catalogue, so the whole default comes from DLRIDIR and the standard
  // file name.
  run("\r");
  EXPECT_TRUE(shows("\r\nName of input file (default B:\\CAT\\DISKLORE.DIR), ESC to abort:\r\n"))
      << shown();
  EXPECT_EQ(cat.fileName, "B:\\CAT\\DISKLORE.DIR");
  EXPECT_EQ(cat.numFiles, 1);

  // The answer gives only the name part; drive, folder and extension come from the default just
  // shown.
  run("x\r");  // upper-cased and completed from the default
  EXPECT_EQ(cat.fileName, "B:\\CAT\\X.DIR");
  EXPECT_EQ(cat.numFiles, 2);
}

TEST_F(LoaderTest, NameGivenOnTheCommandLineIsNotAskedForOnce) {
  std::string path = fixture("CAT.DIR", plaincatalogue(2));
  cat.fileName = path;
  loader.databaseNameGiven = true;
  // No keys are typed, so the load has to get by without the prompt.
  run("");
  EXPECT_FALSE(shows("Name of input file"));
  EXPECT_EQ(cat.numFiles, 2);
  EXPECT_FALSE(loader.databaseNameGiven);
  // The first load cleared the flag, so the prompt is back and needs its Enter.
  run("\r");
  EXPECT_TRUE(shows("Name of input file"));
}

TEST_F(LoaderTest, NotesResetsTheDisksAndUsesItsOwnDriveCheck) {
  std::string path = fixture("CAT.DIR", plaincatalogue(2));
  std::vector<std::string> checked;
  // A nonzero answer makes getdlr return before it opens the file, zero lets it go on. The check
  // captures this variable by reference, so changing it below changes the next load.
  int answer = 1;
  loader.drivecheck.readycheck = [&](Console&, const std::string& name) {
    checked.push_back(name);
    return answer;
  };
  host.memfiles.drives['C'] = DriveState::NoSuchDrive;  // checkdriveready would refuse

  load(path);
  EXPECT_EQ(checked, std::vector<std::string>{path});
  // The disks are reset once for each load, even for one that the check then stops.
  EXPECT_EQ(host.memfiles.resets, 1);
  EXPECT_EQ(cat.numFiles, 0);
  EXPECT_FALSE(shows("Loading"));

  answer = 0;
  load(path);
  EXPECT_EQ(host.memfiles.resets, 2);
  EXPECT_EQ(cat.numFiles, 2);
  EXPECT_FALSE(shows("Invalid drive"));
}

TEST_F(LoaderTest, SecondLoadReplacesTheFirstCatalogueWhole) {
  std::string d = "disk A\ndisk B\ndisk C\nsubdir \\X disk=0\nsubdir \\Y disk=1\n";
  // All six entries get both texts, so entries 0 and 1 of the second file show whether old texts
  // shine through, and entries 2 to 5 whether they were released.
  for (int i = 0; i < 6; ++i) d += "file F" + std::to_string(i) + ". comment=c category=k\n";
  load(fixture("ONE.DIR", d));
  ASSERT_EQ(cat.numFiles, 6);
  load(fixture("TWO.DIR", "disk Z\nfile G. \nfile H. comment=h\n"));
  EXPECT_TRUE(shows("Freeing previously used space, may take a while for large database..."));
  ASSERT_EQ(cat.numDisks, 1);
  ASSERT_EQ(cat.numSubdirs, 1);
  ASSERT_EQ(cat.numFiles, 2);
  EXPECT_EQ(cat.disks[0].name, "Z          ");
  EXPECT_EQ(cat.subdirs[0].path, "Root");
  EXPECT_FALSE(cat.files[0].comment);
  EXPECT_FALSE(cat.files[0].category);
  EXPECT_EQ(cat.files[1].comment, "h");
  EXPECT_FALSE(cat.files[1].category);
  expectnostraytexts();
  EXPECT_EQ(written(), bytesof("TWO.DIR"));
}

TEST_F(LoaderTest, OutOfCoreEmptiesTheCatalogue) {
  std::string path = fixture("CAT.DIR", plaincatalogue(3));
  std::string big = fixture(
      "BIG.DIR", plaincatalogue(3) + "file LONG.TXT comment=" + std::string(254, 'L') + "\n");
  // With 2047 bytes getdlr stops before reading, one byte short of the buffer. With 2148 there are
  // 100 left: the paths take 5 + 3 + 3 and the comments c0 to c2 take 3 each, 20 together, so 80
  // remain for a comment that needs 255.
  struct Case {
    uint64_t memory;
  } cases[] = {{2047}, {2048 + 100}};  // no stream buffer; no room for the long comment
  for (const Case& c : cases) {
    // Ample memory comes back first, so each case starts from a loaded catalogue.
    host.memory = 1u << 30;
    load(path);
    ASSERT_EQ(cat.numFiles, 3);
    host.memory = c.memory;
    load(big, "x");
    EXPECT_TRUE(shows("Out of core in routine getdlr, quit and restart recommended")) << c.memory;
    EXPECT_FALSE(shows("Ready"));
    expectempty();
  }
  // The same file loads once memory suffices, so the failures above came from memory and not from
  // the file.
  host.memory = 1u << 30;
  load(big);
  EXPECT_EQ(cat.numFiles, 4);
}

}  // namespace
}  // namespace dlr
