// DLRLIST's reports on a disk that fills at every byte: a disk file, an
// export file and the printer's spool file each end with "Output error
// (full disk?)", hold a beginning of the whole report, and leave every
// other file (and what the spool file held before) as it was.
#include "common/catalogue/loader.h"
#include "dlrlist/output.h"
#include "dlrlist/vollist.h"
#include "tests/fault/faulttest.h"

namespace dlr {
namespace {

constexpr std::string_view Disks = R"(
disk WORK free=1024 total=362496 date=03/27/88
diskcomment "Letters and reports" category=Business
file LETTER.DOC size=2048
disk GAMES free=20480 total=1213952 date=11/05/87 boot=Y
diskcomment "Games from the club library"
disk UTILS free=1024 total=362496 date=03/27/88
file PKARC.COM
)";

const std::string EarlierJob = "an earlier job\r\n";

struct ReportFault : FaultTest {
  ReportFault() {
    EXPECT_EQ(allocatecatalogue(cat, host, 10, 10, 10), 1);
    dir.write("X.DIR", catalogue(Disks));
    cat.fileName = "D:X.DIR";
    Loader loader;
    loader.driveCheckOn = false;
    loader.databaseNameGiven = true;
    getdlr(con, cat, loader);
    EXPECT_TRUE(cat.loaded) << host.screen.textbytes;
    host.env["DLRPRN"] = "D:SPOOL.TXT";
    cfg.leftMargin = 2;
  }

  /// Sorted by name, with comments, to the destination; then a key for
  /// whatever message comes.
  void report(const std::string& destination) {
    std::filesystem::remove(dir.path("OUT.TXT"));
    dir.write("SPOOL.TXT", EarlierJob);
    keys("0y" + destination + "kk");
    vollist(con, cfg, cat, sink, false, start, order, 0);
  }

  /// The report on a roomy disk, then on one that fills after every
  /// number of bytes short of it.
  void everybyte(const std::string& destination, const std::string& file, const std::string& before) {
    fillafter(SIZE_MAX);
    report(destination);
    ASSERT_FALSE(shows("Output error")) << host.screen.textbytes;
    const std::optional<std::string> full = dir.read(file);
    ASSERT_TRUE(full && full->size() > before.size() + 50) << destination;
    const std::optional<std::string> cataloguefile = dir.read("X.DIR");

    for (size_t limit = 0;; ++limit) {
      SCOPED_TRACE(limit);
      fillafter(limit);
      report(destination);
      const std::optional<std::string> part = dir.read(file);
      ASSERT_TRUE(part.has_value());
      EXPECT_EQ(full->compare(0, part->size(), *part), 0) << *part;
      EXPECT_EQ(dir.read("X.DIR"), cataloguefile);
      EXPECT_EQ(con.report, &host.standardoutput());
      if (!shows("Output error (full disk?) - hit any key")) {
        EXPECT_EQ(part, full);
        break;
      }
      EXPECT_GE(part->size(), before.size());
      ASSERT_LT(part->size(), full->size());
    }
  }

  Catalogue cat;
  OutputSink sink;
  DateTime start;
  uint16_t order = 0;
};

TEST_F(ReportFault, DiskFileOnADiskFullAtEveryByte) { everybyte("dD:OUT.TXT\ryy", "OUT.TXT", ""); }

TEST_F(ReportFault, ExportFileOnADiskFullAtEveryByte) { everybyte("e,D:OUT.TXT\r", "OUT.TXT", ""); }

TEST_F(ReportFault, PrinterSpoolFileOnADiskFullAtEveryByteKeepsTheEarlierJobs) {
  everybyte("p ", "SPOOL.TXT", EarlierJob);
}

}  // namespace
}  // namespace dlr
