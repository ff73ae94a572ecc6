// The real printer service, run through a fake host so that only the
// printer is real: a DLRPRN file, and stand-ins for `lp` found on PATH.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include "common/platform/fake_host.h"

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

  TempDir dir;
  FakeHost host;
  std::string saved;
};

TEST_F(SpoolerTest, JobGoesToTheSpoolerAsCrLfText) {
  spooler("cat > '" + dir.path("job") + "'");
  std::unique_ptr<Stream> prn = host.Host::openprinter();
  ASSERT_TRUE(prn);
  EXPECT_TRUE(prn->puttext("line 1\nline 2\n\f"));
  EXPECT_TRUE(prn->close());
  EXPECT_EQ(dir.read("job"), "line 1\r\nline 2\r\n\f");
}

TEST_F(SpoolerTest, FailingSpoolerFailsTheClose) {
  spooler("exit 3");
  std::unique_ptr<Stream> prn = host.Host::openprinter();
  ASSERT_TRUE(prn);
  // More than a pipe holds: the writes meet a spooler that has gone, which
  // must fail them rather than end the program.
  std::string page(100000, 'x');
  for (int i = 0; i < 10; ++i) prn->puttext(page);
  EXPECT_FALSE(prn->close());
}

TEST_F(SpoolerTest, NoSpoolerGivesNoPrinter) {
  setenv("PATH", dir.dir.c_str(), 1);
  EXPECT_FALSE(host.Host::openprinter());
}

TEST_F(SpoolerTest, DlrprnNamesAFileThatEachJobIsAddedTo) {
  spooler("exit 1");
  host.env["DLRPRN"] = dir.path("spool");
  for (const char* job : {"one\n", "two\n"}) {
    std::unique_ptr<Stream> prn = host.Host::openprinter();
    ASSERT_TRUE(prn);
    prn->puttext(job);
    EXPECT_TRUE(prn->close());
  }
  EXPECT_EQ(dir.read("spool"), "one\r\ntwo\r\n");
  host.env["DLRPRN"] = dir.path("nodir/spool");
  EXPECT_FALSE(host.Host::openprinter());
}

}  // namespace
}  // namespace dlr
