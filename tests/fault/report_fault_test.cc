// DLRLIST's reports (volume list, column listing, labels) on a disk that
// fills at every byte: a disk file, an export file and the printer's spool
// file each end with "Output error (full disk?)"; a disk or export file is
// then as it was before the report (absent when it was new, the earlier
// report when it replaced one), with no temporary file left, and the spool
// file holds what it held before and a beginning of the whole report.
// Every other file stays as it was.

#include "common/catalogue/loader.h"
#include "dlrlist/reports.h"
#include "tests/support/faulttest.h"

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

/// Which report runs: the volume list, the column listing in three
/// columns, or disk labels two across.
enum class Report { Volumes, Columns, Labels };

/// Where a report goes: the keys that choose it, the file that receives
/// it, and what that file held before (none: it did not exist).
struct Destination {
  const char* name;
  const char* keys;
  const char* file;
  std::optional<std::string> before;
  /// The file is replaced whole by the report, not added to.
  bool replaced = true;
};

const Destination DiskFile{"DiskFile", "dD:OUT.TXT\ryy", "OUT.TXT", std::nullopt};
// The earlier report stays whole until the new one takes its place.
const Destination DiskFileOverOld{"DiskFileOverAnOldOne", "dD:OUT.TXT\ryyy", "OUT.TXT",
                                  "an earlier report\r\n"};
const Destination ExportFile{"ExportFile", "e,D:OUT.TXT\r", "OUT.TXT", std::nullopt};
// The printer's spool file keeps the jobs before this one.
const Destination Printer{"Printer", "p ", "SPOOL.TXT", EarlierJob, false};

struct ReportCase {
  Report report;
  Destination to;
};

/// Every report to every destination it offers (only the volume list
/// writes export files).
const ReportCase Cases[] = {
    {Report::Volumes, DiskFile},   {Report::Volumes, DiskFileOverOld},
    {Report::Volumes, ExportFile}, {Report::Volumes, Printer},
    {Report::Columns, DiskFile},   {Report::Columns, DiskFileOverOld},
    {Report::Columns, Printer},    {Report::Labels, DiskFile},
    {Report::Labels, Printer},
};

std::string nameof(const ReportCase& c) {
  const char* report = c.report == Report::Volumes   ? "VolumeList"
                       : c.report == Report::Columns ? "ColumnListing"
                                                     : "Labels";
  return std::string(report) + "To" + c.to.name;
}
void PrintTo(const ReportCase& c, std::ostream* out) { *out << nameof(c); }

struct ReportFault : FaultTest, ::testing::WithParamInterface<ReportCase> {
  ReportFault() {
    EXPECT_EQ(allocatecatalogue(l.cat, host, 10, 10, 10), 1);
    dir.write("X.DIR", catalogue(Disks));
    l.loader.drivecheck.on = false;
    l.loader.databaseNameGiven = true;
    EXPECT_TRUE(loadcatalogue(l.con, l.cat, l.loader, "D:X.DIR")) << host.screen.textbytes;
    host.env["DLRPRN"] = "D:SPOOL.TXT";
    l.cfg.leftMargin = 2;
    l.def.defLoaded = 1;
    l.def.listInit = "\x1b@";
    l.def.deinit = "\f";
    l.listColumns = 3;
    l.def.labelId = "FAULT TEST";
    l.def.labelMargin = 2;
    l.def.labelColumns = 2;
    l.def.labelWidth = 30;
    l.def.labelSeparation = 2;
    l.def.labelLength = 6;
    l.def.labelPrintableLength = 5;
  }

  /// The volume list sorted by name with comments, the column listing of
  /// every file unsorted, or the labels of every disk without an alignment
  /// record, to the destination; then keys for whatever message comes.
  void run(Report report, const Destination& to) {
    host.memfiles.remove(dir.path("OUT.TXT"));
    dir.write("SPOOL.TXT", EarlierJob);
    if (to.before) dir.write(to.file, *to.before);
    const std::string destination = to.keys;
    if (report == Report::Volumes) {
      keys("0y" + destination + "kk");
      vollist(l, 0);
    } else if (report == Report::Columns) {
      keys("\r\r" + destination + "kk");
      columnlisting(l, ListingMode::Files);
    } else {
      keys("\r" + destination + "nkk");
      printlabels(l);
    }
  }

  /// The report on a roomy disk, then on one that fills after every
  /// number of bytes short of it.
  void everybyte(Report report, const Destination& to) {
    fillafter(SIZE_MAX);
    run(report, to);
    ASSERT_FALSE(shows("Output error")) << host.screen.textbytes;
    const std::optional<std::string> full = dir.read(to.file);
    const size_t before = to.before ? to.before->size() : 0;
    ASSERT_TRUE(full && full->size() > before + 50) << to.keys;
    if (to.before) {
      ASSERT_EQ(full->starts_with(*to.before), !to.replaced);
    }
    const std::optional<std::string> cataloguefile = dir.read("X.DIR");
    // The names after the report, and after a failed one: no temporary file.
    const std::vector<std::string> files = names();
    std::vector<std::string> unchanged = files;
    if (!to.before) std::erase(unchanged, to.file);

    for (size_t limit = 0;; ++limit) {
      SCOPED_TRACE(limit);
      fillafter(limit);
      run(report, to);
      const std::optional<std::string> part = dir.read(to.file);
      EXPECT_EQ(dir.read("X.DIR"), cataloguefile);
      EXPECT_EQ(l.con.report, &host.standardoutput());
      if (!shows("Output error (full disk?) - hit any key")) {
        EXPECT_EQ(part, full);
        EXPECT_EQ(names(), files);
        break;
      }
      EXPECT_EQ(names(), unchanged);
      if (to.replaced) {
        EXPECT_EQ(part, to.before);
      } else {
        ASSERT_TRUE(part.has_value());
        EXPECT_EQ(full->compare(0, part->size(), *part), 0) << *part;
        EXPECT_GE(part->size(), before);
        ASSERT_LT(part->size(), full->size());
      }
      if (HasFailure()) break;
    }
  }

  Lister l{host};
};

// The report on a disk that fills at every byte.
TEST_P(ReportFault, DiskFullAtEveryByte) { everybyte(GetParam().report, GetParam().to); }

INSTANTIATE_TEST_SUITE_P(EveryReport, ReportFault, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<ReportCase>& info) {
                           return nameof(info.param);
                         });

}  // namespace
}  // namespace dlr
