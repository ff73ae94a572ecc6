/*
 * Checks splitting, merging, completing and shortening of file names, mostly through tables of
 * inputs and expected strings. The cases mix DOS and host style paths, since both separators are
 * accepted. Long names appear in their own tests to show that no part is cut.
 */
#include "common/console/completion.h"

#include <gtest/gtest.h>

namespace dlr {
namespace {

// A drive needs a character before the colon, so ":" alone is a name. "CAT." has the extension
// ".", which is not empty and so counts as given.
TEST(SplitPath, FindsTheFourParts) {
  struct Case {
    const char* path;
    PathParts want;
  } cases[] = {
      {"A:\\DATA\\DISKLORE.DIR", {"A:", "\\DATA\\", "DISKLORE", ".DIR"}},
      {"B:", {"B:", "", "", ""}},
      {"C:CAT.DIR", {"C:", "", "CAT", ".DIR"}},
      {"CAT", {"", "", "CAT", ""}},
      {"CAT.", {"", "", "CAT", "."}},
      {".DIR", {"", "", "", ".DIR"}},
      {"C:\\CAT\\", {"C:", "\\CAT\\", "", ""}},
      {"a/b\\c/", {"", "a/b\\c/", "", ""}},
      {"A:\\DATA.V2\\CAT.DIR", {"A:", "\\DATA.V2\\", "CAT", ".DIR"}},
      {"/home/me/cat.tar.gz", {"", "/home/me/", "cat", ".tar.gz"}},
      {"X", {"", "", "X", ""}},
      {":", {"", "", ":", ""}},
      {"", {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    PathParts got = splitpath(c.path);
    EXPECT_EQ(got.drive, c.want.drive) << c.path;
    EXPECT_EQ(got.directory, c.want.directory) << c.path;
    EXPECT_EQ(got.name, c.want.name) << c.path;
    EXPECT_EQ(got.extension, c.want.extension) << c.path;
  }
}

TEST(SplitPath, KeepsLongHostNamesWhole) {
  std::string dir = "/srv/catalogues-of-the-club/nineteen-eighty-eight/";
  std::string deep;
  // The loop adds 3,790 characters, so a fixed buffer of DOS size or a cut would show in the
  // directory.
  for (int i = 0; i < 300; ++i) deep += "component" + std::to_string(i) + "/";
  PathParts p = splitpath(dir + deep + "monthly-catalogue.backup.dir");
  EXPECT_EQ(p.directory, dir + deep);
  EXPECT_EQ(p.name, "monthly-catalogue");
  EXPECT_EQ(p.extension, ".backup.dir");
}

TEST(MergePath, TakesEachPartFromThePrimaryWhenGiven) {
  EXPECT_EQ(mergepath("B:", "A:\\DATA\\DISKLORE.DIR"), "B:\\DATA\\DISKLORE.DIR");
  // The closing separator leaves the name empty, so only the directory is replaced; without it,
  // NEW would be taken as the name.
  EXPECT_EQ(mergepath("\\NEW\\", "A:\\DATA\\DISKLORE.DIR"), "A:\\NEW\\DISKLORE.DIR");
  EXPECT_EQ(mergepath("CAT", "A:\\DATA\\DISKLORE.DIR"), "A:\\DATA\\CAT.DIR");
  // A leading dot means an empty name, so just the extension changes.
  EXPECT_EQ(mergepath(".BAK", "A:\\DATA\\DISKLORE.DIR"), "A:\\DATA\\DISKLORE.BAK");
  EXPECT_EQ(mergepath("", "A:\\DATA\\DISKLORE.DIR"), "A:\\DATA\\DISKLORE.DIR");
  EXPECT_EQ(mergepath("C:\\X\\Y.Z", ""), "C:\\X\\Y.Z");
}

// In the case of "CAT" over "\SUB\", the name comes from the primary, the directory from the
// secondary and ".DIR" from the default. "CAT." keeps its lone dot and gets no default extension.
TEST(CompleteName, TakesEachPartFromTheFirstCandidateThatGivesIt) {
  struct Case {
    std::optional<std::string> primary, secondary;
    const char* deflt;
    const char* want;
  } cases[] = {
      {"B:", "A:\\DATA\\DISKLORE.DIR", "DISKLORE.DIR", "B:\\DATA\\DISKLORE.DIR"},
      {"CAT", std::nullopt, "DISKLORE.DIR", "CAT.DIR"},
      {std::nullopt, "C:\\CAT\\", "DISKLORE.DIR", "C:\\CAT\\DISKLORE.DIR"},
      {std::nullopt, std::nullopt, "DISKLORE.CNF", "DISKLORE.CNF"},
      {"CAT", "\\SUB\\", "DISKLORE.DIR", "\\SUB\\CAT.DIR"},
      {"CAT.", std::nullopt, "DISKLORE.DIR", "CAT."},
      {"MY.PRN", "D:\\DEFS\\", "DLRPRINT.DEF", "D:\\DEFS\\MY.PRN"},
      {"A:", std::nullopt, "DISKLORE.DIR", "A:DISKLORE.DIR"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(completename(c.primary, c.secondary, c.deflt), c.want)
        << c.primary.value_or("(none)") << " over " << c.secondary.value_or("(none)");
}

TEST(CompleteName, KeepsLongComponentsWhole) {
  EXPECT_EQ(completename("/var/lib/disk-catalogues/", std::nullopt, "DISKLORE.DIR"),
            "/var/lib/disk-catalogues/DISKLORE.DIR");
  // The secondary's extension wins over the default's ".DIR", as the default is merged last.
  EXPECT_EQ(completename("LONGCATALOGUENAME", "A:\\SUBDIRECTORY\\OLD.DIRECTORY", "DISKLORE.DIR"),
            "A:\\SUBDIRECTORY\\LONGCATALOGUENAME.DIRECTORY");
}

// "C:.BAK" gives no name, so DISKLORE is filled in beside the given extension, while the drive is
// dropped.
TEST(BareFileName, KeepsOnlyNameAndExtensionUpperCased) {
  struct Case {
    const char* fileName;
    const char* want;
  } cases[] = {
      {"A:\\DATA\\CAT", "CAT.DIR"},
      {"b:\\data.v2\\cat.old", "CAT.OLD"},
      {"/home/me/catalogues/club.dir", "CLUB.DIR"},
      {"C:.BAK", "DISKLORE.BAK"},
      {"", "DISKLORE.DIR"},
  };
  for (const Case& c : cases) EXPECT_EQ(barefilename(c.fileName), c.want) << c.fileName;
}

}  // namespace
}  // namespace dlr
