// Saves stopped at every step. Each save runs on the MemoryFiles double,
// once to count its steps, then once for every step k with the world
// stopped after k (what a crash there leaves on the disk), and once with
// step k failing (what the user is told and what stays on the disk). After
// a crash a whole catalogue stands under the user's name, the old or the
// new one, and the .BAK is the old .BAK or the old catalogue; after a
// failure both are as they were and no temporary file is left. The same
// holds for DLRJOIN's merged file (none or the whole merge) and for a
// report DLRLIST writes over a disk file.
#include <map>
#include <optional>
#include <string>

#include "common/catalogue/loader.h"
#include "common/catalogue/sources.h"
#include "common/config/configfile.h"
#include "dlrjoin/merge.h"
#include "dlrlist/reports.h"
#include "dlrnotes/save.h"
#include "dlrscan/append.h"
#include "dlrscan/scan.h"
#include "tests/support/faulttest.h"
#include "tests/support/memoryfiles.h"

namespace dlr {
namespace {

using FileSet = std::map<std::string, std::string>;

constexpr std::string_view Work = R"(
disk WORK total=362496 free=1024 date=03/27/88
subdir \UTIL
diskcomment "Work disk" category=BACKUP
file COMMAND.COM size=25307 comment="The shell"
file TOOLS.ARC dir=\UTIL size=40000 label=tools
file GREP.EXE member=tools size=9000 comment="Finds text"
disk SPARE
file DATA.TXT category=OLD
)";

const std::string OlderBackup = "an older backup";

/// What one run left: the result, the steps, the screen, the disk.
struct SaveRun {
  bool done = false;  // the save said it saved
  std::vector<std::string> steps;
  std::optional<FileSet> crashed;
  FileSet files;
  std::string screen;
};

/// The verb of a step line: "create", "write", "rename" ...
std::string verbof(const std::string& step) { return step.substr(0, step.find(' ')); }
/// The last word of a step line: the name a rename or link goes to.
std::string targetof(const std::string& step) { return step.substr(step.rfind(' ') + 1); }

/// The files left but for the temporary ones (which a crash may leave).
FileSet userfiles(const FileSet& files, std::initializer_list<const char*> names) {
  FileSet out;
  for (const char* name : names)
    if (auto it = files.find(name); it != files.end()) out.insert(*it);
  return out;
}

/// Runs `save` on a fresh double set up by `setup`: counts its steps, then
/// crashes and fails it at each one, handing every run to `check`.
template <typename Setup, typename Save, typename Check>
void everystep(Setup setup, Save save, Check check) {
  auto once = [&](size_t crashafter, size_t failat) {
    MemoryHost host;
    setup(host.memfiles);
    host.memfiles.crashafter = crashafter;
    host.memfiles.failat = failat;
    SaveRun run;
    run.done = save(host);
    run.steps = host.memfiles.steps;
    run.crashed = host.memfiles.crashed;
    run.files = host.memfiles.files();
    run.screen = host.screen.textbytes;
    return run;
  };
  const SaveRun clean = once(0, 0);
  ASSERT_TRUE(clean.done) << clean.screen;
  ASSERT_FALSE(clean.steps.empty());
  for (size_t k = 1; k <= clean.steps.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k) + ": " + clean.steps[k - 1]);
    const SaveRun crashed = once(k, 0);
    ASSERT_TRUE(crashed.crashed.has_value());
    const SaveRun failed = once(0, k);
    check(clean, crashed, failed, clean.steps[k - 1]);
    if (testing::Test::HasFailure()) return;
  }
}

// DLRNOTES's save of a catalogue with one comment changed.
struct CatalogueCase {
  bool backups;
  bool oldbackup;  // an X.BAK exists before the save
  bool links;      // the file system has hard links
};

class CatalogueCrash : public testing::TestWithParam<CatalogueCase> {};

TEST_P(CatalogueCrash, EveryStepLeavesAWholeCatalogueAndEveryFailureLeavesTheFilesAsTheyWere) {
  const CatalogueCase c = GetParam();
  const std::string old = catalogue(Work);
  auto setup = [&](MemoryFiles& fs) {
    fs.links = c.links;
    fs.put("X.DIR", old);
    if (c.oldbackup) fs.put("X.BAK", OlderBackup);
  };
  auto save = [&](MemoryHost& host) {
    Config cfg;
    cfg.makeBakFiles = c.backups;
    Console con(host, cfg);
    Catalogue cat;
    loadandchange(con, cat, "X.DIR");
    host.screen.textbytes.clear();
    host.keys.type(c.backups ? "\rk" : "\ryk");
    const bool saved = savecatalogue(con, cat, cfg) == SaveResult::Saved;
    EXPECT_EQ(saved, !cat.unsaved);
    return saved;
  };
  auto check = [&](const SaveRun& clean, const SaveRun& crashed, const SaveRun& failed,
                   const std::string& step) {
    const std::string fresh = clean.files.at("X.DIR");
    ASSERT_NE(fresh, old);
    const FileSet left = userfiles(*crashed.crashed, {"X.DIR", "X.BAK"});
    std::optional<std::string> dir, bak;
    if (left.count("X.DIR")) dir = left.at("X.DIR");
    if (left.count("X.BAK")) bak = left.at("X.BAK");
    const std::optional<std::string> oldbak =
        c.oldbackup ? std::optional(OlderBackup) : std::nullopt;
    // Without links the name is free between the two renames, the old
    // catalogue then whole as the .BAK.
    if (!(dir == old || dir == fresh || (!c.links && !dir && bak == old)))
      ADD_FAILURE() << "X.DIR after the crash: " << dir.value_or("(none)");
    if (!(bak == oldbak || (c.backups && bak == old)))
      ADD_FAILURE() << "X.BAK after the crash: " << bak.value_or("(none)");

    // The steps after the renames (the directory's sync, the removal of
    // the old .BAK's second name) undo nothing when they fail.
    if (verbof(step) == "syncdir" || verbof(step) == "remove") {
      EXPECT_TRUE(failed.done);
      EXPECT_EQ(userfiles(failed.files, {"X.DIR", "X.BAK"}),
                userfiles(clean.files, {"X.DIR", "X.BAK"}));
      return;
    }
    EXPECT_FALSE(failed.done);
    FileSet before{{"X.DIR", old}};
    if (c.oldbackup) before["X.BAK"] = OlderBackup;
    const bool lastrename = verbof(step) == "rename" && targetof(step) == "X.DIR";
    if (!c.links && lastrename)
      EXPECT_EQ(failed.files, (FileSet{{"X.DIR", old}}));
    else
      EXPECT_EQ(failed.files, before);
    const std::map<std::string, std::string> messages = {
        {"create", "Unable to open file X.DIR for output - hit any key"},
        {"write", "Error writing file - hit any key"},
        {"sync", "Error writing file - hit any key"},
        {"close", "Error closing file - hit any key"},
        {"link", "Unable to rename X.DIR as X.BAK, new file not saved - hit any key"},
        {"rename", lastrename
                       ? "Error closing file - hit any key"
                       : "Unable to rename X.DIR as X.BAK, new file not saved - hit any key"},
    };
    ASSERT_TRUE(messages.count(verbof(step))) << step;
    EXPECT_NE(failed.screen.find(messages.at(verbof(step))), std::string::npos) << failed.screen;
    // The screen tells the steps in the order of the user's dialogue.
    if (c.backups && verbof(step) != "create") {
      EXPECT_LT(failed.screen.find("Old file renamed X.BAK"),
                failed.screen.find("Saving to file X.DIR..."));
    }
  };
  everystep(setup, save, check);
}

INSTANTIATE_TEST_SUITE_P(Saves, CatalogueCrash,
                         testing::Values(CatalogueCase{true, true, true},
                                         CatalogueCase{true, false, true},
                                         CatalogueCase{false, false, true},
                                         CatalogueCase{true, true, false}),
                         [](const testing::TestParamInfo<CatalogueCase>& info) {
                           const CatalogueCase& c = info.param;
                           return std::string(c.backups ? "Backups" : "NoBackups") +
                                  (c.oldbackup ? "WithOldBak" : "") +
                                  (c.links ? "" : "WithoutLinks");
                         });

TEST(ConfigurationCrash, EveryStepLeavesAWholeConfigurationFile) {
  const std::string old = "the old configuration";
  auto setup = [&](MemoryFiles& fs) { fs.put("DISKLORE.CNF", old, 0600); };
  auto save = [&](MemoryHost& host) {
    Config cfg;
    setcategorydefaults(cfg);
    Console con(host, cfg);
    host.keys.type("k");
    putconf(con, cfg, DriveCheck{.on = false}, "DISKLORE.CNF");
    return host.screen.textbytes.empty();
  };
  auto check = [&](const SaveRun& clean, const SaveRun& crashed, const SaveRun& failed,
                   const std::string& step) {
    const std::string fresh = clean.files.at("DISKLORE.CNF");
    const FileSet left = userfiles(*crashed.crashed, {"DISKLORE.CNF"});
    ASSERT_EQ(left.size(), 1u);
    const std::string& cnf = left.begin()->second;
    EXPECT_TRUE(cnf == old || cnf == fresh) << cnf;
    if (verbof(step) == "syncdir") return;
    EXPECT_EQ(failed.files, (FileSet{{"DISKLORE.CNF", old}}));
    EXPECT_NE(failed.screen.find(
                  verbof(step) == "create"
                      ? "Unable to open DISKLORE.CNF, configuration info not saved - hit any key"
                      : "Error writing configuration file - hit any key"),
              std::string::npos)
        << failed.screen;
  };
  everystep(setup, save, check);
}

/// The catalogue `old` read as DLRSCAN reads it, with a disk NEW added.
Catalogue withnewdisk(MemoryHost& host, const std::string& old) {
  Catalogue cat;
  readfixture(cat, host, old, 10, "X.DIR");
  DiskContents disk(10, 10);
  disk.addfile("NEW", "TXT", 0x1021, 0, 10, 0);
  placedisk(cat, cat.numDisks, diskrecordof(disk, "NEW", 0x1021), disk, CarriedTexts{},
            LoadLimits{10, 10, 10});
  return cat;
}

// DLRSCAN's write of a catalogue with one disk added, backups on, an old
// .BAK there.
TEST(ScanCrash, EveryStepLeavesAWholeCatalogueAndEveryFailureLeavesTheFilesAsTheyWere) {
  const std::string old = catalogue(Work);
  auto setup = [&](MemoryFiles& fs) {
    fs.put("X.DIR", old);
    fs.put("X.BAK", OlderBackup);
  };
  auto save = [&](MemoryHost& host) {
    return writecataloguefile(host.memfiles, withnewdisk(host, old), "X.DIR", true).empty();
  };
  auto check = [&](const SaveRun& clean, const SaveRun& crashed, const SaveRun& failed,
                   const std::string& step) {
    const std::string fresh = clean.files.at("X.DIR");
    const FileSet left = userfiles(*crashed.crashed, {"X.DIR", "X.BAK"});
    EXPECT_TRUE(left.count("X.DIR") && (left.at("X.DIR") == old || left.at("X.DIR") == fresh));
    EXPECT_TRUE(left.count("X.BAK") &&
                (left.at("X.BAK") == OlderBackup || left.at("X.BAK") == old));
    if (verbof(step) == "syncdir" || verbof(step) == "remove") {
      EXPECT_TRUE(failed.done);
      return;
    }
    EXPECT_FALSE(failed.done);
    EXPECT_EQ(failed.files, (FileSet{{"X.DIR", old}, {"X.BAK", OlderBackup}}));
  };
  everystep(setup, save, check);
}

// The same with the catalogue's sources file, which is written whole with
// it: after a crash each file is the old or the new one, and the new
// sources file only beside the new catalogue; after a failure both are as
// they were, unless only the sources file's last step failed (the
// catalogue then stands new, and the run says so).
TEST(ScanCrash, TheSourcesFileIsWrittenWithTheCatalogue) {
  const std::string old = catalogue(Work);
  const std::string oldSources = "DISKLORE sources 1\n";
  auto setup = [&](MemoryFiles& fs) {
    fs.put("X.DIR", old);
    fs.put("X.BAK", OlderBackup);
    fs.put("X.SRC", oldSources);
  };
  auto save = [&](MemoryHost& host) {
    const Catalogue cat = withnewdisk(host, old);
    SourcesToWrite sources;
    sources.name = "X.SRC";
    DiskSource line;
    line.disk = 2;
    line.identity = identityof(cat.disks[2]);
    line.path = "/disks/new.img";
    line.digest = std::string(64, '0');
    sources.lines.push_back(line);
    return writecataloguefile(host.memfiles, cat, "X.DIR", true, &sources).empty();
  };
  auto check = [&](const SaveRun& clean, const SaveRun& crashed, const SaveRun& failed,
                   const std::string& step) {
    const std::string fresh = clean.files.at("X.DIR"), freshSources = clean.files.at("X.SRC");
    const FileSet left = userfiles(*crashed.crashed, {"X.DIR", "X.BAK", "X.SRC"});
    EXPECT_TRUE(left.count("X.DIR") && (left.at("X.DIR") == old || left.at("X.DIR") == fresh))
        << step;
    EXPECT_TRUE(left.count("X.SRC") &&
                (left.at("X.SRC") == oldSources || left.at("X.SRC") == freshSources))
        << step;
    if (left.count("X.SRC") && left.at("X.SRC") == freshSources) {
      EXPECT_EQ(left.at("X.DIR"), fresh) << step;
    }
    if (verbof(step) == "syncdir" || verbof(step) == "remove") {
      EXPECT_TRUE(failed.done) << step;
      return;
    }
    EXPECT_FALSE(failed.done) << step;
    // Only the sources file's own last steps come after the catalogue took
    // its name.
    const FileSet after = userfiles(failed.files, {"X.DIR", "X.SRC"});
    const bool late = after.count("X.DIR") && after.at("X.DIR") == fresh;
    if (late) {
      EXPECT_TRUE(verbof(step) == "sync" || verbof(step) == "close" || verbof(step) == "rename")
          << step;
    }
    EXPECT_EQ(after, (FileSet{{"X.DIR", late ? fresh : old}, {"X.SRC", oldSources}})) << step;
  };
  everystep(setup, save, check);
}

constexpr std::string_view Second = R"(
disk TWO
subdir \GAMES
file PAC.EXE dir=\GAMES comment="Eats dots"
)";

// The merge, with hard links (the temporary file takes the name by a link)
// and without (by a rename that replaces nothing).
class JoinCrash : public testing::TestWithParam<bool> {};

TEST_P(JoinCrash, EveryStepLeavesNoMergedFileOrTheWholeMerge) {
  const std::string first = catalogue(Work), second = catalogue(Second);
  const FileSet inputs = {{"A.DIR", first}, {"B.DIR", second}};
  auto setup = [&](MemoryFiles& fs) {
    fs.links = GetParam();
    for (const auto& [name, bytes] : inputs) fs.put(name, bytes);
  };
  auto save = [&](MemoryHost& host) {
    ScreenSettings settings;
    Console early(host, settings, ConsoleForm::Early);
    host.keys.type("A.DIR\rB.DIR\rOUT.DIR\rGAMES\r\r");
    return runjoin(early) == 0;
  };
  auto check = [&](const SaveRun& clean, const SaveRun& crashed, const SaveRun& failed,
                   const std::string& step) {
    const std::string merged = clean.files.at("OUT.DIR");
    EXPECT_EQ(clean.files, (FileSet{{"A.DIR", first}, {"B.DIR", second}, {"OUT.DIR", merged}}));
    const FileSet left = userfiles(*crashed.crashed, {"A.DIR", "B.DIR", "OUT.DIR"});
    if (left != inputs) {
      EXPECT_EQ(left, clean.files);
    }
    // Once the name stands, what fails after it undoes nothing: the merge
    // is done (a temporary name that could not go is only a second name).
    if (verbof(step) == "syncdir" || verbof(step) == "remove") {
      EXPECT_TRUE(failed.done) << failed.screen;
      EXPECT_EQ(userfiles(failed.files, {"A.DIR", "B.DIR", "OUT.DIR"}), clean.files);
      return;
    }
    EXPECT_FALSE(failed.done);
    EXPECT_EQ(failed.files, inputs);
    const std::map<std::string, std::string> messages = {
        {"create", "Can't open output file"},  {"write", "Error writing output file"},
        {"sync", "Error writing output file"}, {"close", "Error closing output file"},
        {"link", "Error closing output file"}, {"rename", "Error closing output file"},
    };
    ASSERT_TRUE(messages.count(verbof(step))) << step;
    EXPECT_NE(failed.screen.find(messages.at(verbof(step))), std::string::npos) << failed.screen;
    EXPECT_EQ(failed.screen.find("** Done **"), std::string::npos);
  };
  everystep(setup, save, check);
}

INSTANTIATE_TEST_SUITE_P(Merges, JoinCrash, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "WithLinks" : "WithoutLinks");
                         });

// The volume list written as a disk file over the report of an earlier run.
TEST(ReportCrash, EveryStepLeavesTheOldReportOrTheWholeNewOne) {
  const std::string old = "an earlier report\r\n";
  auto setup = [&](MemoryFiles& fs) {
    fs.put("X.DIR", catalogue(Work));
    fs.put("OUT.TXT", old);
  };
  auto save = [&](MemoryHost& host) {
    Lister l{host};
    EXPECT_EQ(allocatecatalogue(l.cat, host, 10, 10, 10), 1);
    l.loader.drivecheck.on = false;
    l.loader.databaseNameGiven = true;
    EXPECT_TRUE(loadcatalogue(l.con, l.cat, l.loader, "X.DIR"));
    host.screen.textbytes.clear();
    host.keys.type("0ydOUT.TXT\ryykk");
    vollist(l, 0);
    EXPECT_TRUE(host.screen.textbytes.find("already exists, OK to overwrite it") !=
                std::string::npos);
    EXPECT_EQ(l.con.report, &host.standardoutput());
    return host.screen.textbytes.find("Output error") == std::string::npos &&
           host.screen.textbytes.find("Unable to open") == std::string::npos;
  };
  auto check = [&](const SaveRun& clean, const SaveRun& crashed, const SaveRun& failed,
                   const std::string& step) {
    const std::string fresh = clean.files.at("OUT.TXT");
    ASSERT_NE(fresh, old);
    const FileSet left = userfiles(*crashed.crashed, {"OUT.TXT"});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left.at("OUT.TXT") == old || left.at("OUT.TXT") == fresh) << left.at("OUT.TXT");
    if (verbof(step) == "syncdir") {
      EXPECT_TRUE(failed.done);
      return;
    }
    EXPECT_FALSE(failed.done);
    EXPECT_EQ(failed.files, (FileSet{{"X.DIR", catalogue(Work)}, {"OUT.TXT", old}}));
    EXPECT_NE(failed.screen.find(verbof(step) == "create"
                                     ? "Unable to open OUT.TXT for output - hit any key"
                                     : "Output error (full disk?)"),
              std::string::npos)
        << failed.screen;
  };
  everystep(setup, save, check);
}

}  // namespace
}  // namespace dlr
