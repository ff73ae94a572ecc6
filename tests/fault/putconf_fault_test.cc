// putconf on a disk that fills at every byte of the new file: each time the
// write error is told and the old configuration file stays as it was.

#include "common/config/configfile.h"
#include "tests/support/faulttest.h"

namespace dlr {
namespace {

const DriveCheck Ready = DriveCheck{.on = false};

TEST_F(FaultTest, PutconfOnADiskFullAtEveryByteKeepsTheOldFile) {
  const std::string name = "D:DISKLORE.CNF";
  putconf(con, cfg, Ready, name);
  const std::optional<std::string> old = dir.read("DISKLORE.CNF");
  ASSERT_TRUE(old.has_value());
  setcategorydefaults(cfg);
  cfg.maxFiles = 16379;
  cfg.exceptions.push_back({"", "BAK"});
  dir.write("NEW.CNF", "");
  putconf(con, cfg, Ready, "D:NEW.CNF");
  const std::optional<std::string> full = dir.read("NEW.CNF");
  ASSERT_TRUE(full && *full != *old);
  host.memfiles.remove(dir.path("NEW.CNF"));

  for (size_t limit = 0; limit < full->size(); ++limit) {
    SCOPED_TRACE(limit);
    dir.write("DISKLORE.CNF", *old);
    fillafter(limit);
    keys("k");
    putconf(con, cfg, Ready, name);
    EXPECT_TRUE(shows("Error writing configuration file - hit any key")) << host.screen.textbytes;
    EXPECT_EQ(dir.read("DISKLORE.CNF"), old);
    EXPECT_EQ(names(), std::vector<std::string>{"DISKLORE.CNF"});
    if (HasFailure()) break;
  }

  fillafter(full->size());
  putconf(con, cfg, Ready, name);
  EXPECT_EQ(host.screen.textbytes, "");
  EXPECT_EQ(dir.read("DISKLORE.CNF"), full);
}

}  // namespace
}  // namespace dlr
