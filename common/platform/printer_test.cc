// The real printer service, run through a fake host so that only the
// printer is real: a DLRPRN file, and stand-ins for `lp` found on PATH.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "common/platform/realservices.h"
#include "tests/support/fakehost.h"

namespace dlr {
namespace {

/// Puts a directory of stand-in spoolers first on PATH for one test.
class SpoolerTest : public testing::Test {
 protected:
  SpoolerTest() : saved(getenv("PATH") ? getenv("PATH") : "") {
    setenv("PATH", (dir.dir + ":/usr/bin:/bin").c_str(), 1);
  }
  ~SpoolerTest() override { setenv("PATH", saved.c_str(), 1); }
  void spooler(const std::string& script) {
    dir.write("lp", "#!/bin/sh\n" + script + "\n");
    chmod(dir.path("lp").c_str(), 0755);
  }

  // The spooler is a real script the real printer layer runs: the real disk.
  TempDir dir;
  FakeHost host;
  std::string saved;
  std::string why;
};

TEST_F(SpoolerTest, JobGoesToTheSpoolerAsCrLfText) {
  spooler("cat > '" + dir.path("job") + "'");
  std::unique_ptr<Stream> prn = openhostprinter(host, why);
  ASSERT_TRUE(prn);
  EXPECT_TRUE(prn->puttext("line 1\nline 2\n\f"));
  EXPECT_TRUE(prn->close());
  EXPECT_EQ(dir.read("job"), "line 1\r\nline 2\r\n\f");
}

TEST_F(SpoolerTest, FailingSpoolerFailsTheClose) {
  spooler("exit 3");
  std::unique_ptr<Stream> prn = openhostprinter(host, why);
  ASSERT_TRUE(prn);
  // More than a pipe holds: the writes meet a spooler that has gone, which
  // must fail them rather than end the program.
  std::string page(100000, 'x');
  for (int i = 0; i < 10; ++i) prn->puttext(page);
  EXPECT_FALSE(prn->close());
  EXPECT_EQ(prn->complaint(), "lp ended with status 3");
}

TEST_F(SpoolerTest, FailingSpoolerTellsItsFirstLineOfComplaint) {
  struct Case {
    std::string script;
    std::string complaint;
  } cases[] = {
      {"echo 'lp: Error - no default destination available.' >&2; echo second >&2; exit 1",
       "lp: Error - no default destination available."},
      // Blank lines and blanks around it go; UTF-8 becomes code page 437,
      // a control character '?'.
      {"printf '\\n  \\tlp: caf\\303\\251 \\342\\200\\223 \\033[2J  \\r\\n' >&2; exit 1",
       "lp: caf\x82 ? ?[2J"},
      {"printf '%080d\\n' 7 >&2; exit 1", std::string(64, '0')},
      {"kill -9 $$", "lp was ended by signal 9"},
  };
  for (const Case& c : cases) {
    spooler("cat > /dev/null; " + c.script);
    std::unique_ptr<Stream> prn = openhostprinter(host, why);
    ASSERT_TRUE(prn);
    prn->puttext("job\n");
    EXPECT_FALSE(prn->close());
    EXPECT_EQ(prn->complaint(), c.complaint) << c.script;
  }
}

TEST_F(SpoolerTest, NoSpoolerGivesNoPrinterAndNamesDlrprn) {
  setenv("PATH", dir.dir.c_str(), 1);
  EXPECT_FALSE(openhostprinter(host, why));
  EXPECT_EQ(why, "lp: command not found; DLRPRN can name a printer file or device");
  spooler("exit 0");
  chmod(dir.path("lp").c_str(), 0644);
  EXPECT_FALSE(openhostprinter(host, why));
  EXPECT_EQ(why, "lp cannot be started; DLRPRN can name a printer file or device");
}

TEST_F(SpoolerTest, DlrprnNamesAFileThatEachJobIsAddedTo) {
  spooler("exit 1");
  host.env["DLRPRN"] = dir.path("spool");
  for (const char* job : {"one\n", "two\n"}) {
    std::unique_ptr<Stream> prn = openhostprinter(host, why);
    ASSERT_TRUE(prn);
    prn->puttext(job);
    EXPECT_TRUE(prn->close());
  }
  EXPECT_EQ(dir.read("spool"), "one\r\ntwo\r\n");
  host.env["DLRPRN"] = dir.path("nodir/spool");
  EXPECT_FALSE(openhostprinter(host, why));
}

}  // namespace
}  // namespace dlr
