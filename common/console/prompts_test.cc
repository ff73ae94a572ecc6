/*
 * Drives each dialogue routine with scripted keys against a host kept in memory, then compares the
 * return value, the text shown and the keys consumed. A test queues its answers with keys() before
 * the call, since the routine reads them while it runs. Output collects in host.screen.bytes for
 * the whole test, so a count covers every call made so far unless the test clears it. Drive states
 * and the number of disk resets live in host.memfiles, which the drive and overwrite tests set up
 * or read. The early fixture runs the same routines with the console in its early form.
 */
#include "common/console/prompts.h"

#include <gtest/gtest.h>

#include "tests/support/hosttest.h"
#include "tests/support/transcript.h"

namespace dlr {
namespace {

class PromptsTest : public HostConsoleTest<ScreenSettings> {
 protected:
  // Returned by reference, so each use sees the output up to that moment, not a copy from the
  // start of the test.
  const std::string& shown() const { return host.screen.bytes; }
};

class EarlyPromptsTest : public PromptsTest {
 protected:
  // The form is set before the test body runs, so the first prompt is already the early one.
  EarlyPromptsTest() { con.form = ConsoleForm::Early; }
};

// Enter without a default (-1) is refused like a wrong key: "xq\rN" draws three complaints, for x,
// q and Enter, before N answers 0.
TEST_F(PromptsTest, AskYesNoAnswers) {
  struct Case {
    int deflt;
    const char* keys;
    int want;
    size_t complaints;
  } cases[] = {
      {1, "\r", 1, 0}, {0, "\r", 0, 0},     {-1, "\ry", 1, 1}, {0, "y", 1, 0},
      {1, "n", 0, 0},  {-1, "xq\rN", 0, 3}, {1, "Y", 1, 0},
  };
  // A new host and console for each case keep the complaint count and the key position from adding
  // up over the table.
  for (const Case& c : cases) {
    MemoryHost h;
    Console console{h, cfg};
    h.keys.script = c.keys;
    EXPECT_EQ(askyesno(console, c.deflt), c.want) << c.keys;
    EXPECT_EQ(count(h.screen.bytes, "Y or N answer required: "), c.complaints) << c.keys;
    // The whole script must be used up: a routine that stopped at an earlier key, or took Enter as
    // an answer, would leave keys behind.
    EXPECT_EQ(h.keys.pos, h.keys.script.size()) << c.keys;
  }
}

TEST_F(EarlyPromptsTest, AskYesNoShowsTheDefaultAndTakesEnterForIt) {
  keys("\r");
  EXPECT_EQ(askyesno(con, 1), 1);
  // The default highlighted, then the cursor back onto it.
  EXPECT_EQ(shown().rfind("\x1b[1;37;40mY\x1b[0;37;40m\b", 0), 0u) << shown();
  keys("\r");
  EXPECT_EQ(askyesno(con, 0), 0);
  // With -1 there is no default to take, so Enter costs one complaint and n answers. The count
  // below spans all three calls, which also shows that the first two complained of nothing.
  keys("\rn");
  EXPECT_EQ(askyesno(con, -1), 0);
  EXPECT_EQ(count(shown(), "Y or N answer required: "), 1u);
}

// Leading blanks and a sign are accepted and the text after the digits is ignored, so "12abc"
// gives 12. Enter and ESC both give the default 2, and no case may draw the complaint.
TEST_F(PromptsTest, AskNumberReadsALeadingSignedNumber) {
  struct Case {
    const char* keys;
    int32_t want;
  } cases[] = {
      {"\r", 2},   {"12abc\r", 12}, {"-5\r", -5}, {"  +7\r", 7}, {"999999999\r", 999999999},
      {"\x1b", 2},
  };
  for (const Case& c : cases) {
    MemoryHost h;
    Console console{h, cfg};
    h.keys.script = c.keys;
    EXPECT_EQ(asknumber(console, 2), c.want) << c.keys;
    EXPECT_EQ(count(h.screen.bytes, "Must enter a number"), 0u) << c.keys;
  }
}

// "abc" and "- 3" are both refused, the second because a blank parts the sign from its digit. The
// default is shown at each of the three questions, and 40 ends the loop.
TEST_F(PromptsTest, AskNumberShowsTheDefaultAndAsksAgainWithoutDigits) {
  keys("abc\r- 3\r40\r");
  EXPECT_EQ(asknumber(con, 2), 40);
  EXPECT_EQ(count(shown(), "Must enter a number (or just hit return for default)"), 2u);
  EXPECT_EQ(count(shown(), ": 2"), 3u);
  EXPECT_FALSE(con.commandAborted);
}

// The digit typed before ESC is dropped: the result is the default 5, not 1. Only commandAborted
// tells this from a plain Enter.
TEST_F(PromptsTest, AskNumberTellsEscapeThroughCommandAborted) {
  keys("1\x1b");
  EXPECT_EQ(asknumber(con, 5), 5);
  EXPECT_TRUE(con.commandAborted);
}

// The dot must follow the characters taken: of "ABCDEFGHI.TX" eight are taken, the next is I, and
// so the extension is lost. "LONGNAME.TEXT" has its dot right after the eighth and keeps TEX. Six
// specifications and the closing empty line make seven prompts.
TEST_F(PromptsTest, GetListSplitsEachLineIntoNameAndExtension) {
  keys("*.COM\rREAD.ME\rABCDEFGHI.TX\rLONGNAME.TEXT\rNOEXT\r.BAT\r\r");
  std::optional<SpecList> list = GET_LIST(con);
  ASSERT_TRUE(list);
  std::vector<std::pair<std::string, std::string>> got;
  for (const SpecEntry& e : *list) got.emplace_back(e.name, e.ext);
  std::vector<std::pair<std::string, std::string>> want = {{"*", "COM"},     {"READ", "ME"},
                                                           {"ABCDEFGH", ""}, {"LONGNAME", "TEX"},
                                                           {"NOEXT", ""},    {"", "BAT"}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(count(shown(), "Filespec: "), 7u);
  freelist(list);
  EXPECT_FALSE(list);
}

// ESC discards the lines already entered, here *.COM. An empty first line also gives none, but
// commandAborted must be clear after it.
TEST_F(PromptsTest, GetListGivesNoneForEscapeOrAnEmptyFirstLine) {
  keys("*.COM\r\x1b");
  EXPECT_FALSE(GET_LIST(con));
  EXPECT_TRUE(allkeysread());
  keys("\r");
  EXPECT_FALSE(GET_LIST(con));
  EXPECT_FALSE(con.commandAborted);
}

TEST_F(PromptsTest, GetListUpperCasesTheLines) {
  keys("read.me\r\r");
  std::optional<SpecList> list = GET_LIST(con);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].name, "READ");
  EXPECT_EQ((*list)[0].ext, "ME");
}

// The letter b is taken without an Enter, so the Enter that follows answers the second question
// and keeps A:. Root and spec must change together.
TEST_F(PromptsTest, AskDrivesStoresRootAndSpecOfEachDrive) {
  std::array<std::string, 2> root{"A:\\", "A:\\"}, spec{"A:\\*.*", "A:\\*.*"};
  keys("b\r");
  askdrives(con, root, spec);
  EXPECT_EQ(root, (std::array<std::string, 2>{"B:\\", "A:\\"}));
  EXPECT_EQ(spec, (std::array<std::string, 2>{"B:\\*.*", "A:\\*.*"}));
  EXPECT_NE(shown().find("Enter first disk drive to be used for diskette indexing? "),
            std::string::npos);
  EXPECT_NE(shown().find("Enter second disk drive to be used for diskette indexing? "),
            std::string::npos);
  EXPECT_NE(shown().find("Note: this does not change the logged drive"), std::string::npos);
  EXPECT_NE(shown().find("(the drive used for Get/Write if not explicitly specified)."),
            std::string::npos);
  EXPECT_EQ(count(shown(), "Must be a letter"), 0u);
}

// Both 1 and the colon are refused, so the first drive is asked three times before d is taken.
// Enter then keeps B: for the second drive.
TEST_F(PromptsTest, AskDrivesAsksTheSameDriveAgainUntilALetter) {
  std::array<std::string, 2> root{"A:\\", "B:\\"}, spec{"A:\\*.*", "B:\\*.*"};
  keys("1:d\r");
  askdrives(con, root, spec);
  EXPECT_EQ(count(shown(), "Must be a letter"), 2u);
  EXPECT_EQ(count(shown(), "Enter first disk drive"), 3u);
  EXPECT_EQ(count(shown(), "Enter second disk drive"), 1u);
  EXPECT_EQ(root, (std::array<std::string, 2>{"D:\\", "B:\\"}));
  EXPECT_EQ(spec, (std::array<std::string, 2>{"D:\\*.*", "B:\\*.*"}));
}

// Enter is refused here, where the later form would keep the current drive. The letters typed
// equal the starting values, so the complaint count and the used-up keys are what prove that both
// were asked for.
TEST_F(EarlyPromptsTest, AskDrivesOffersNoDefault) {
  std::array<std::string, 2> root{"A:\\", "B:\\"}, spec{"A:\\*.*", "B:\\*.*"};
  keys("\rab");
  askdrives(con, root, spec);
  EXPECT_EQ(count(shown(), "Must be a letter"), 1u);
  EXPECT_EQ(root, (std::array<std::string, 2>{"A:\\", "B:\\"}));
  EXPECT_TRUE(allkeysread());
}

// The letter is found in either case, and a name without one is checked on C:, the current drive
// of this host. A ready drive passes without any output.
TEST_F(PromptsTest, CheckDriveReadyFindsTheDriveOfTheName) {
  host.memfiles.drives['C'] = DriveState::CriticalError;
  host.memfiles.drives['A'] = DriveState::Ready;
  struct Case {
    const char* name;
    int want;
    const char* message;
  } cases[] = {
      {"C:X.DIR", 1, "Error reading drive C:, is disk properly inserted?"},
      {"c:X.DIR", 1, "Error reading drive C:, is disk properly inserted?"},
      {"X.DIR", 1, "Error reading drive C:, is disk properly inserted?"},
      {"a:\\X.DIR", 0, nullptr},
  };
  for (const Case& c : cases) {
    // The last case expects an empty screen, so the messages of the cases before it must go.
    host.screen.bytes.clear();
    keys("n");
    EXPECT_EQ(checkdriveready(con, DriveCheck{}, c.name), c.want) << c.name;
    if (c.message) {
      EXPECT_NE(shown().find(c.message), std::string::npos) << c.name;
      EXPECT_NE(shown().find("Hit Y to retry, N to cancel operation: "), std::string::npos)
          << c.name;
    } else {
      EXPECT_EQ(shown(), "") << c.name;
    }
  }
}

// Each y checks the drive again: one first attempt and two retries show the error three times, and
// n gives up with 1.
TEST_F(PromptsTest, CheckDriveReadyRetriesWhileTheUserSaysYes) {
  host.memfiles.drives['A'] = DriveState::CriticalError;
  keys("yyn");
  EXPECT_EQ(checkdriveready(con, DriveCheck{}, "A:CAT.DIR"), 1);
  EXPECT_EQ(count(shown(), "Error reading drive A:"), 3u);
  EXPECT_TRUE(allkeysread());
}

// A missing drive gets no offer of a retry; the one key answers the wait after the message.
TEST_F(PromptsTest, CheckDriveReadyRefusesAMissingDrive) {
  host.memfiles.drives['Q'] = DriveState::NoSuchDrive;
  keys(" ");
  EXPECT_EQ(checkdriveready(con, DriveCheck{}, "q:\\CAT.DIR"), 1);
  EXPECT_NE(shown().find("Invalid drive mode letter Q:"), std::string::npos);
  EXPECT_TRUE(allkeysread());
}

// With the switch off even a missing drive passes, after a single reset. With it on the state
// check brings a reset of its own, so the second call adds two and the total is 3.
TEST_F(PromptsTest, CheckDriveReadyResetsTheDisk) {
  host.memfiles.drives['C'] = DriveState::NoSuchDrive;
  EXPECT_EQ(checkdriveready(con, DriveCheck{.on = false}, "C:X.DIR"), 0);
  EXPECT_EQ(host.memfiles.resets, 1);
  EXPECT_EQ(shown(), "");
  host.memfiles.drives['C'] = DriveState::Ready;
  EXPECT_EQ(checkdriveready(con, DriveCheck{}, "C:X.DIR"), 0);
  EXPECT_EQ(host.memfiles.resets, 3);
}

TEST_F(PromptsTest, CheckDriveReadyResetsTheDiskThenMakesTheProgramsOwnCheck) {
  host.memfiles.drives['C'] = DriveState::NoSuchDrive;  // the state check would refuse
  std::vector<std::pair<std::string, int>> calls;       // the name, and the resets made before
  int answer = 1;
  DriveCheck own{.readycheck = [&](Console&, const std::string& name) {
    // Recording the reset count at the time of the call proves the order: 1 and 2 mean that one
    // reset came before each check.
    calls.emplace_back(name, host.memfiles.resets);
    return answer;
  }};
  EXPECT_EQ(checkdriveready(con, own, "C:X.DIR"), 1);
  answer = 0;
  own.on = false;  // the switch is DLRLIST's: the own check is made all the same
  EXPECT_EQ(checkdriveready(con, own, "C:Y.DIR"), 0);
  EXPECT_EQ(calls, (std::vector<std::pair<std::string, int>>{{"C:X.DIR", 1}, {"C:Y.DIR", 2}}));
  EXPECT_EQ(host.memfiles.resets, 2);
  EXPECT_EQ(shown(), "");
}

// The space answers the key wait of the message. The name without a blank needs no key and returns
// 0.
TEST_F(PromptsTest, CheckNoBlankRefusesANameWithABlank) {
  keys(" ");
  EXPECT_EQ(checknoblank(con, "MY FILE.LST"), 1);
  EXPECT_NE(shown().find("You don't really want a blank in the middle"), std::string::npos);
  EXPECT_NE(shown().find("of the file name do you?"), std::string::npos);
  EXPECT_EQ(count(shown(), "\a"), 0u);
  EXPECT_EQ(checknoblank(con, "MYFILE.LST"), 0);
}

TEST_F(PromptsTest, ConfirmOverwriteOfANameWithABlankAsksNothingElse) {
  keys(" ");
  EXPECT_EQ(confirmoverwrite(con, DriveCheck{}, "A B.LST"), 1);
  // No reset was made, so the blank is refused before the drive is looked at.
  EXPECT_EQ(host.memfiles.resets, 0);
  EXPECT_EQ(count(shown(), "already exists"), 0u);
  EXPECT_TRUE(allkeysread());
}

// Refusing returns 1 and agreeing returns 0, while a new name passes without a word. The file
// still holds "old" after the y, since the routine only asks and leaves the writing to its caller.
TEST_F(PromptsTest, ConfirmOverwriteAsksOnlyForAnExistingFile) {
  MemoryDir dir(host.memfiles, "/test");
  dir.write("OLD.LST", "old");
  host.memfiles.drives['C'] = DriveState::Ready;
  std::string old = dir.path("OLD.LST");
  keys("n");
  EXPECT_EQ(confirmoverwrite(con, DriveCheck{}, old), 1);
  EXPECT_NE(shown().find("File " + old + " already exists, OK to overwrite it (Y/N)? "),
            std::string::npos);
  keys("y");
  EXPECT_EQ(confirmoverwrite(con, DriveCheck{}, old), 0);
  host.screen.bytes.clear();
  EXPECT_EQ(confirmoverwrite(con, DriveCheck{}, dir.path("NEW.LST")), 0);
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(dir.read("OLD.LST"), "old");
}

// The n declines the retry, and the routine returns before it looks for the file.
TEST_F(PromptsTest, ConfirmOverwriteStopsAtADriveNotReady) {
  host.memfiles.drives['B'] = DriveState::CriticalError;
  keys("n");
  EXPECT_EQ(confirmoverwrite(con, DriveCheck{}, "B:OUT.LST"), 1);
  EXPECT_EQ(count(shown(), "already exists"), 0u);
}

TEST_F(PromptsTest, ComplainWhatDropsTheTypeAheadBeforeItsKeyWait) {
  keys("abc");
  // With the pending keys gone the wait meets the end of input.
  EXPECT_THROW(complainwhat(con), FakeExit);
  // Exactly one flush, and the message is already on the screen when the key wait ends the run.
  EXPECT_EQ(host.keys.flushes, 1);
  EXPECT_NE(shown().find("What?"), std::string::npos);
}

// Bit 5 (0x20) is the raw bit, so 0x80C3 is cooked and 0x80E3 raw. Before any switch mode 2 has
// nothing to restore, and mode 1 while raw is not wanted neither switches nor saves.
TEST_F(PromptsTest, SetRawModeSwitchesOnlyWhileWantedAndRestoresTheFoundState) {
  RawModeState state;
  state.deviceInfo = 0x80C3;
  setrawmode(con, state, true, 2);
  EXPECT_FALSE(state.saved);
  EXPECT_EQ(state.deviceInfo, 0x80C3);

  setrawmode(con, state, false, 1);
  EXPECT_FALSE(state.saved);
  EXPECT_EQ(state.deviceInfo, 0x80C3);

  setrawmode(con, state, true, 1);
  EXPECT_TRUE(state.saved);
  EXPECT_EQ(state.deviceInfo, 0x80E3);
  setrawmode(con, state, true, 0);
  EXPECT_EQ(state.deviceInfo, 0x80C3);
  setrawmode(con, state, true, 1);
  // Restoring works with raw mode no longer wanted.
  setrawmode(con, state, false, 2);
  EXPECT_EQ(state.deviceInfo, 0x80C3);
}

// Mode 2 goes back to what was found, not to cooked: 0x80E3 is saved before mode 0 clears the bit,
// and comes back.
TEST_F(PromptsTest, SetRawModeRestoresAConsoleFoundRaw) {
  RawModeState state;
  state.deviceInfo = 0x80E3;
  setrawmode(con, state, true, 0);
  EXPECT_EQ(state.deviceInfo, 0x80C3);
  setrawmode(con, state, true, 2);
  EXPECT_EQ(state.deviceInfo, 0x80E3);
}

}  // namespace
}  // namespace dlr
