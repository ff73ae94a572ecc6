// The programs with their screen redirected: DLRLIST and DLRNOTES write
// exactly the Console's bytes to a file or a pipe, in every screen mode,
// and say so once on standard error; DLRJOIN's transcript there is plain
// lines; on a terminal whose TERM is unset or dumb the screen programs
// refuse to start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "dlrlist/lister.h"
#include "dlrlist/menu.h"
#include "dlrlist/startup.h"
#include "dlrnotes/notes.h"
#include "tests/e2e/piped.h"
#include "tests/e2e/pty.h"
#include "tests/support/fakehost.h"
#include "tests/support/fixtures.h"

namespace dlr::e2e {
namespace {

constexpr std::string_view Catalogue =
    "disk LETTERS88\nfile JAN.DOC\ndisk GAMES\nfile SOPWITH.EXE\n";

/// A directory with the catalogue CAT.DIR and a configuration of the mode.
struct Folder {
  explicit Folder(uint16_t mode) {
    EXPECT_TRUE(writeconfig(dir, "DISKLORE.CNF", [&](Config&, Console& con) {
      con.screenMode = mode;
      con.videoSegment = mode == 1 ? 0xB000 : 0xB800;
    }));
    EXPECT_TRUE(writefixture(dir, "CAT.DIR", Catalogue));
  }
  TempDir dir;
};

/// Runs a program's start-up and dialogue in this process on the fake host,
/// in the directory, with the keys typed; what its display was given, as a
/// file on standard output gets it.
template <typename RunProgram>
std::string fakebytes(const std::string& dir, const std::string& keys, RunProgram run) {
  FakeHost host;  // the real disk: the program reads the files the real one was run on
  host.screen.terminal = false;
  host.env["DLRICNF"] = "DISKLORE.CNF";
  host.keys.type(keys);
  char here[4096];
  EXPECT_NE(getcwd(here, sizeof here), nullptr);
  EXPECT_EQ(chdir(dir.c_str()), 0);
  try {
    run(host);
  } catch (const FakeExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(chdir(here), 0);
  return host.screen.bytes;
}

TEST(Redirected, ScreenProgramsWriteExactlyTheConsolesBytesAndSaySoOnce) {
  struct Program {
    std::string name, path;
    std::vector<std::string> args;
    std::string keys;
    void (*run)(Host&);
  } programs[] = {
      // Expert mode on and off, the quit question answered no, then yes.
      {"dlrlist",
       DLR_DLRLIST,
       {"*", "CAT.DIR"},
       "xxqnqy",
       [](Host& host) {
         Lister l(host);
         startlister(l, {"*", "CAT.DIR"});
         menuloop(l);
       }},
      // ESC at the catalogue's question ends the run.
      {"dlrnotes",
       DLR_DLRNOTES,
       {},
       "\x1b",
       [](Host& host) {
         auto notes = std::make_unique<Notes>(host);
         host.exitprogram(runnotes(*notes));
       }},
  };
  for (const Program& p : programs) {
    for (uint16_t mode : {0, 1, 2}) {
      SCOPED_TRACE(p.name + " mode " + std::to_string(mode));
      Folder f(mode);
      Launch how;
      how.program = p.path;
      how.args = p.args;
      how.dir = f.dir.dir;
      // TERM counts only for a terminal.
      how.env = {{"DLRICNF", "DISKLORE.CNF"}, {"TERM", "dumb"}};
      PipedRun run = runpiped(how, 20000, p.keys);
      ASSERT_TRUE(run.end.ended && run.end.exited) << run.err;
      EXPECT_EQ(run.end.status, 0);
      EXPECT_EQ(
          run.err,
          p.name + ": standard output is not a terminal: the screen goes to it byte for byte\n");
      std::string expected = fakebytes(f.dir.dir, p.keys, p.run);
      EXPECT_EQ(run.out, expected);
      // Not a glyph, a cursor address of the renderer or a line end the
      // Console did not write.
      EXPECT_EQ(run.out.find("\x1b[0m"), std::string::npos);
      EXPECT_EQ(run.out.find("\r\r"), std::string::npos);
    }
  }
}

TEST(Redirected, DlrjoinsTranscriptOnAPipeIsPlainLines) {
  TempDir dir;
  ASSERT_TRUE(writefixture(dir, "A.DIR", "disk WORK\nfile A.COM\n"));
  ASSERT_TRUE(writefixture(dir, "B.DIR", "disk WORK\nfile B.COM\ndisk SPARE\n"));
  Launch how;
  how.program = DLR_DLRJOIN;
  how.dir = dir.dir;
  // A typing error mended with a backspace in the second name.
  PipedRun run = runpiped(how, 10000, "a.dir\rb.dX\bir\rc.dir\r\rGAMES\r");
  ASSERT_TRUE(run.end.ended && run.end.exited) << run.err;
  EXPECT_EQ(run.end.status, 0);
  EXPECT_EQ(run.out,
            "DISKLORE database merging utility version 3.3 March 27, 1988\n\n"
            "Standard version for most MS/PC-DOS machines\n"
            "Enter name of first input database: A.DIR\n"
            "1 disks, 1 subdirectories, 1 files\n"
            "Enter name of second input database: B.DX\b \bIR\n"
            "2 disks, 1 subdirectories, 1 files\n"
            "Enter name for merged database: C.DIR\n"
            "\nYou may specify common categories to be assigned to all files from\n"
            "each database, or just hit return if you do not want to do this.\n"
            "In any case, existing categories will not be overwritten\n"
            "Enter common category for first database: \n"
            "Enter common category for second database: GAMES\n"
            "Error: duplicate volume name WORK       \n"
            "** Done **\n");
  EXPECT_EQ(run.err, "");
}

TEST(Redirected, OnATerminalWithoutItsTypeTheScreenProgramsRefuseToStart) {
  struct Term {
    const char* what;
    std::optional<std::string> value;  // none: unset
  } terms[] = {{"unset", std::nullopt}, {"empty", ""}, {"dumb", "dumb"}};
  for (const char* program : {DLR_DLRLIST, DLR_DLRNOTES}) {
    for (const Term& t : terms) {
      SCOPED_TRACE(std::string(program) + " with TERM " + t.what);
      Folder f(0);
      PtyProcess term;
      Launch how;
      how.program = program;
      how.dir = f.dir.dir;
      if (t.value)
        how.env = {{"TERM", *t.value}};
      else
        how.unset = {"TERM"};
      std::string error;
      ASSERT_TRUE(term.start(how, &error)) << error;
      Ending end = term.waitend(10000);
      ASSERT_TRUE(end.ended && end.exited);
      EXPECT_EQ(end.status, 2);
      std::string name = std::string(program).substr(std::string(program).rfind('/') + 1);
      // One line, and nothing else: the terminal is as it was.
      EXPECT_EQ(
          term.received,
          name +
              ": TERM is unset or \"dumb\": the screen needs a terminal with cursor addressing, "
              "such as TERM=xterm\r\n");
      termios now;
      ASSERT_TRUE(term.mode(&now));
      EXPECT_TRUE(samemode(now, term.startmode()));
    }
  }
}

}  // namespace
}  // namespace dlr::e2e
