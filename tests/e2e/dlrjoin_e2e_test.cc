// DLRJOIN in a terminal, answered key by key: the merged file byte for
// byte, the duplicate volume report, every error with its message and exit
// status, and a merge at the limits killed at random moments, which leaves
// no merged file or the whole one.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "tests/e2e/launch.h"
#include "tests/support/bigcatalogue.h"
#include "tests/support/fakehost.h"
#include "tests/support/fixtures.h"
#include "tools/fixture.h"

namespace dlr::e2e {
namespace {

/// The questions in the order DLRJOIN asks them.
const std::vector<std::string> Prompts = {
    "Enter name of first input database: ",
    "Enter name of second input database: ",
    "Enter name for merged database: ",
    "Enter common category for first database: ",
    "Enter common category for second database: ",
};

constexpr std::string_view Esc = "\x1b";

/// Starts DLRJOIN on the terminal in the directory and types the answers,
/// each after its question showed and followed by Enter (ESC alone is not).
/// False when a question did not come.
bool startjoin(PtyProcess& term, const TempDir& dir, const std::vector<std::string>& answers,
               long fileSizeLimit = -1) {
  if (!launched(term, DLR_PROGRAM, dir.dir, {}, fileSizeLimit)) return false;
  for (size_t k = 0; k < answers.size(); ++k) {
    if (!term.waitfor(Prompts[k], 10000)) {
      ADD_FAILURE() << "no question \"" << Prompts[k] << "\" in\n" << term.screen.text();
      return false;
    }
    term.type(answers[k]);
    if (answers[k] != Esc) term.type("\r");
  }
  return true;
}

/// The exit status once the run ended, or -1 when it did not exit in time.
int exitstatus(PtyProcess& term) {
  Ending end = term.waitend(10000);
  return end.ended && end.exited ? end.status : -1;
}

/// One run of DLRJOIN in its own directory.
struct Join {
  /// Writes a catalogue into the directory; false when the description is
  /// wrong.
  bool catalogue(const std::string& name, std::string_view description) {
    return writefixture(dir, name, description);
  }

  bool run(const std::vector<std::string>& answers, long fileSizeLimit = -1) {
    return startjoin(term, dir, answers, fileSizeLimit);
  }

  int status() { return exitstatus(term); }

  /// The terminal is in the mode it had before the program started.
  bool restored() const {
    termios now;
    return term.mode(&now) && samemode(now, term.startmode());
  }

  TempDir dir;
  PtyProcess term;
};

constexpr std::string_view First = R"(
disk WORK total=362496 free=1024 date=03/27/88 boot=Y
subdir \UTIL
diskcomment "Work disk"
file COMMAND.COM size=25307 date=03/17/87 time=12:00:00
file TOOLS.ARC dir=\UTIL size=40000 label=tools
file GREP.EXE member=tools size=9000 comment="Finds text"
disk SPARE
file DATA.TXT category=OLD
)";

constexpr std::string_view Second = R"(
disk GAMES date=01/02/89
subdir \ARCADE
subdir \ARCADE\OLD
dircomment \ARCADE\OLD "Old ones"
file README.TXT
file PAC.EXE dir=\ARCADE\OLD comment="Eats dots"
file ROCKS.EXE dir=\ARCADE category=GAMES
disk MORE boot=Y
subdir \BIN
diskcomment "Second disk" category=SPARES
file PKG.ARC dir=\BIN size=1200 label=pkg
file LIST.COM member=pkg size=800
)";

// The merge of First and Second with the common category "Tools" for the
// first and none for the second, written out record by record: the second
// input's disks move by nv1 = 2, its subdirectories by ns1 - 1 = 1 (its root
// folds into the first's), its .ARC files by nf1 = 5.
constexpr std::string_view Merged = R"(
disk WORK total=362496 free=1024 date=03/27/88 boot=Y files=3 subdirs=1
disk SPARE files=1 subdirs=0
disk GAMES date=01/02/89 files=3 subdirs=2
disk MORE boot=Y files=2 subdirs=1
subdir \UTIL disk=0
subdir \ARCADE disk=2
subdir \ARCADE\OLD disk=2
subdir \BIN disk=3
diskcomment "Work disk" disk=0 category=Tools
file COMMAND.COM disk=0 size=25307 date=03/17/87 time=12:00:00 category=Tools
file TOOLS.ARC disk=0 dir=1 size=40000 category=Tools
file GREP.EXE disk=0 member=2 size=9000 comment="Finds text" category=Tools
file DATA.TXT disk=1 category=OLD
dircomment 3 "Old ones" disk=2
file README.TXT disk=2
file PAC.EXE disk=2 dir=3 comment="Eats dots"
file ROCKS.EXE disk=2 dir=2 category=GAMES
diskcomment "Second disk" disk=3 category=SPARES
file PKG.ARC disk=3 dir=4 size=1200
file LIST.COM disk=3 member=10 size=800
)";

TEST(JoinTest, MergedFileHasTheRecordsOfBothWithTheSecondRenumbered) {
  Join j;
  ASSERT_TRUE(j.catalogue("FIRST.DIR", First) && j.catalogue("SECOND.DIR", Second));
  ASSERT_TRUE(j.run({"FIRST.DIR", "SECOND.DIR", "MERGED.DIR", "Tools", ""}));
  EXPECT_EQ(j.status(), 0) << j.term.screen.text();
  EXPECT_TRUE(j.restored());
  const Screen& screen = j.term.screen;
  EXPECT_TRUE(screen.contains("DISKLORE database merging utility version 3.3 March 27, 1988"));
  EXPECT_TRUE(screen.contains("Standard version for most MS/PC-DOS machines"));
  EXPECT_TRUE(screen.contains("2 disks, 2 subdirectories, 5 files"));
  EXPECT_TRUE(screen.contains("2 disks, 4 subdirectories, 7 files"));
  EXPECT_TRUE(screen.contains("** Done **"));
  EXPECT_TRUE(screen.lineswith("duplicate").empty());
  std::string error;
  std::string expected = buildcatalogue(Merged, &error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(j.dir.read("MERGED.DIR"), expected);
}

TEST(JoinTest, ReportsEveryDuplicateVolumeNameOnceInSortedOrder) {
  Join j;
  ASSERT_TRUE(j.catalogue("FIRST.DIR", "disk WORK\ndisk GAMES\ndisk WORK\n"));
  ASSERT_TRUE(j.catalogue("SECOND.DIR", "disk WORK\ndisk ALPHA\ndisk GAMES\n"));
  ASSERT_TRUE(j.run({"FIRST.DIR", "SECOND.DIR", "MERGED.DIR", "", ""}));
  EXPECT_EQ(j.status(), 0) << j.term.screen.text();
  EXPECT_EQ(j.term.screen.lineswith("duplicate"),
            (std::vector<std::string>{"Error: duplicate volume name GAMES",
                                      "Error: duplicate volume name WORK"}));
  EXPECT_TRUE(j.term.screen.contains("** Done **"));
  std::optional<std::string> merged = j.dir.read("MERGED.DIR");
  ASSERT_TRUE(merged && merged->size() > 16);
  EXPECT_EQ((*merged)[14], 6);  // numDisks: the merge went on
}

TEST(JoinTest, AnExistingOutputFileIsNeverTouched) {
  Join j;
  ASSERT_TRUE(j.catalogue("FIRST.DIR", First) && j.catalogue("SECOND.DIR", Second));
  j.dir.write("MERGED.DIR", "precious");
  auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  std::filesystem::last_write_time(j.dir.path("MERGED.DIR"), old);
  ASSERT_TRUE(j.run({"FIRST.DIR", "SECOND.DIR", "merged.dir"}));
  EXPECT_EQ(j.status(), 1);
  EXPECT_TRUE(j.term.screen.contains("File already exists")) << j.term.screen.text();
  EXPECT_EQ(j.dir.read("MERGED.DIR"), "precious");
  EXPECT_EQ(std::filesystem::last_write_time(j.dir.path("MERGED.DIR")), old);
}

// On a disk that fills: far more than the output buffer fails while the
// merge writes, a little more than the disk takes fails only at the final
// flush; the write message either way.
TEST(JoinTest, AFailedWriteShowsTheWriteError) {
  for (int files : {400, 60}) {
    SCOPED_TRACE(files);
    std::string big = "disk BIG\n";
    for (int k = 0; k < files; ++k)
      big += "file F" + std::to_string(k) + ".TXT comment=\"" + std::string(200, 'c') + "\"\n";
    Join j;
    ASSERT_TRUE(j.catalogue("FIRST.DIR", big) && j.catalogue("SECOND.DIR", Second));
    ASSERT_TRUE(j.run({"FIRST.DIR", "SECOND.DIR", "MERGED.DIR", "", ""}, 8192));
    EXPECT_EQ(j.status(), 1);
    EXPECT_TRUE(j.term.screen.contains("Error writing output file")) << j.term.screen.text();
    EXPECT_FALSE(j.term.screen.contains("Error closing output file"));
    EXPECT_EQ(j.dir.names(), (std::vector<std::string>{"FIRST.DIR", "SECOND.DIR"}));
  }
}

// A file of the output's name made by someone else while the questions
// were answered is never touched: the merge is not given its name.
TEST(JoinTest, AnOutputNameTakenMeanwhileIsNeverTouched) {
  Join j;
  ASSERT_TRUE(j.catalogue("FIRST.DIR", First) && j.catalogue("SECOND.DIR", Second));
  ASSERT_TRUE(j.run({"FIRST.DIR", "SECOND.DIR", "MERGED.DIR", "Tools"}));
  ASSERT_TRUE(j.term.waitfor(Prompts[4]));
  j.dir.write("MERGED.DIR", "theirs");
  j.term.type("\r");
  EXPECT_EQ(j.status(), 1);
  EXPECT_TRUE(j.term.screen.contains("File already exists")) << j.term.screen.text();
  EXPECT_FALSE(j.term.screen.contains("** Done **"));
  EXPECT_EQ(j.dir.read("MERGED.DIR"), "theirs");
  EXPECT_EQ(j.dir.names(), (std::vector<std::string>{"FIRST.DIR", "MERGED.DIR", "SECOND.DIR"}));
}

// Answers from a file that end before the merge: the run says so and ends
// with status 1, and nothing is left under the output's name.
TEST(JoinTest, AnswersThatEndBeforeTheMergeAreToldAndLeaveNoOutput) {
  Join j;
  ASSERT_TRUE(j.catalogue("FIRST.DIR", First) && j.catalogue("SECOND.DIR", Second));
  j.dir.write("ANSWERS.TXT", "FIRST.DIR\nSECOND.DIR\nMERGED.DIR\n");
  Launch how;
  how.program = "/bin/sh";
  how.args = {"-c", "exec \"$0\" < ANSWERS.TXT", DLR_PROGRAM};
  how.dir = j.dir.dir;
  std::string error;
  ASSERT_TRUE(j.term.start(how, &error)) << error;
  EXPECT_EQ(j.status(), 1);
  EXPECT_TRUE(j.term.screen.contains(Prompts[3])) << j.term.screen.text();
  EXPECT_EQ(j.term.screen.lineswith("input ended"), std::vector<std::string>{"input ended"})
      << j.term.screen.text();
  EXPECT_EQ(j.dir.names(), (std::vector<std::string>{"ANSWERS.TXT", "FIRST.DIR", "SECOND.DIR"}));
}

/// The names in the directory that the merge's temporary files have.
std::vector<std::string> temporaries(const TempDir& dir) {
  std::vector<std::string> out;
  for (const std::string& name : dir.names())
    if (name.starts_with("MERGED.DIR.")) out.push_back(name);
  return out;
}

// Two catalogues at the table limits (no volume name in both, so that the
// merge runs through without a line to show) merged again and again, each run
// killed (SIGKILL, which nothing can catch) at a moment spread over the
// merge: the merged file is never there in part. What the killed runs left
// beside it, the next merge to that name removes.
TEST(JoinTest, KillsAtRandomMomentsOfAMergeAtTheLimitsLeaveNoOutputOrTheWholeMerge) {
  TempDir dir;
  dir.write("FIRST.DIR", bigcatalogue(MaxTable));
  dir.write("SECOND.DIR", bigcatalogue(MaxTable, 'E'));
  const std::vector<std::string> answers = {"FIRST.DIR", "SECOND.DIR", "MERGED.DIR", "Tools", ""};
  std::string merged;
  std::chrono::microseconds took{};
  {
    PtyProcess term;
    ASSERT_TRUE(startjoin(term, dir, answers));
    // From the last answer until the merged file has its name, polled
    // without pause.
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(10);
    while (!std::filesystem::exists(dir.path("MERGED.DIR")) &&
           std::chrono::steady_clock::now() < deadline) {
    }
    took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start);
    ASSERT_EQ(exitstatus(term), 0) << term.screen.text();
    RecordProperty("merge_microseconds", static_cast<int>(took.count()));
    // Counts no configuration allows: told, and the merge goes on.
    EXPECT_TRUE(term.screen.contains(
        "Warning: merged database has 32758 disks, 32757 subdirectories, 32758 files"));
    EXPECT_TRUE(term.screen.contains("no DISKLORE program can load more than 16379 of each"));
    EXPECT_TRUE(term.screen.contains("** Done **"));
    merged = dir.read("MERGED.DIR").value_or("");
    ASSERT_GT(merged.size(), 2 * MaxTable * 30u);
    std::filesystem::remove(dir.path("MERGED.DIR"));
  }
  std::random_device device;
  const unsigned seed = device();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  int before = 0, whole = 0;
  for (int run = 0; run < 24; ++run) {
    SCOPED_TRACE(run);
    PtyProcess term;
    ASSERT_TRUE(startjoin(term, dir, answers));
    // From the last answer to a little past the end of the reference run.
    const auto wait = std::uniform_int_distribution<long>(0, took.count() * 5 / 4)(random);
    std::this_thread::sleep_for(std::chrono::microseconds(wait));
    term.signal(SIGKILL);
    Ending end = term.waitend(10000);
    ASSERT_TRUE(end.ended);
    const std::optional<std::string> now = dir.read("MERGED.DIR");
    if (now) {
      ++whole;
      EXPECT_TRUE(*now == merged) << now->size() << " bytes of " << merged.size();
      std::filesystem::remove(dir.path("MERGED.DIR"));
    } else {
      ++before;
    }
    EXPECT_EQ(dir.read("FIRST.DIR"), bigcatalogue(MaxTable));
  }
  EXPECT_GT(before, 0) << "no kill came before the merge was done";
  const size_t left = temporaries(dir).size();
  PtyProcess term;
  ASSERT_TRUE(startjoin(term, dir, answers));
  EXPECT_EQ(exitstatus(term), 0) << term.screen.text();
  EXPECT_EQ(dir.read("MERGED.DIR"), merged);
  EXPECT_EQ(temporaries(dir), std::vector<std::string>{}) << left << " left by the kills";
  RecordProperty("kills_before_done", before);
  RecordProperty("kills_after_done", whole);
}

TEST(JoinTest, EveryErrorShowsItsMessageAndExitsOne) {
  const std::string good(First);
  const std::vector<std::string> all = {"FIRST.DIR", "SECOND.DIR", "MERGED.DIR", "", ""};
  struct Case {
    std::string what;
    std::string first, second;  // descriptions; empty: no such file
    std::vector<std::string> answers;
    std::vector<std::string> messages;
  } cases[] = {
      {"no first name", good, good, {""}, {"Need a file name!"}},
      {"ESC at the first name", good, good, {std::string(Esc)}, {"Need a file name!"}},
      {"no such first input", "", good, {"NOSUCH.DIR"}, {"Can't open file"}},
      {"no such second input", good, "", {"FIRST.DIR", "SECOND.DIR"}, {"Can't open file"}},
      {"not a catalogue", "magic DISKLORX\n", good, {"FIRST.DIR"}, {"Not a DISKLORE database!"}},
      {"release 1",
       "version 1.10\ndisk OLD\nfile A.COM\n",
       good,
       {"FIRST.DIR"},
       {"This is a release 1 database.  It must be loaded and resaved by",
        "any DISKLORE 2.xx or 3.xx version to convert it to a form which this",
        "routine can handle.", "Bad version"}},
      {"release 1 second", good, "version 1.00\n", {"FIRST.DIR", "SECOND.DIR"}, {"Bad version"}},
      {"count 0xFFFF", "header files=0xFFFF\n", good, {"FIRST.DIR"}, {"Error reading input file"}},
      {"no output name", good, good, {"FIRST.DIR", "SECOND.DIR", ""}, {"Need an output file name"}},
      {"output cannot be created",
       good,
       good,
       {"FIRST.DIR", "SECOND.DIR", "NODIR/MERGED.DIR"},
       {"Can't open output file"}},
      {"second input cut inside a file record",
       good,
       std::string(Second) + "truncate file=1\n",
       all,
       {"Error reading input file"}},
      {"last line feed missing", good + "nofinallf\n", good, all, {"Error reading input file"}},
      {"presence flag 0xFF",
       "disk A\nfile A.COM commentflag=0xFF\n",
       good,
       all,
       {"Error reading input file"}},
      {"more disks than disk numbers",
       "header disks=0x4000\n",
       "header disks=0x4001\n",
       {"FIRST.DIR", "SECOND.DIR"},
       {"Merged database too large"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Join j;
    if (!c.first.empty() && !j.catalogue("FIRST.DIR", c.first)) continue;
    if (!c.second.empty() && !j.catalogue("SECOND.DIR", c.second)) continue;
    if (!j.run(c.answers)) continue;
    EXPECT_EQ(j.status(), 1);
    EXPECT_TRUE(j.restored());
    for (const std::string& m : c.messages)
      EXPECT_TRUE(j.term.screen.contains(m)) << m << " in\n" << j.term.screen.text();
  }
}

}  // namespace
}  // namespace dlr::e2e
