// The four output forms over the fixture catalogue: every field of every
// kind of entry, read back from tabs, CSV and JSON; aligned columns; the
// date styles; code page 437 in UTF-8 and no control byte in any form.
#include "dlrfind/emit.h"

#include <gtest/gtest.h>

#include "common/config/config.h"
#include "common/platform/memorystream.h"
#include "common/util/cp437.h"
#include "tests/support/exportreaders.h"
#include "tests/support/findcatalogue.h"
#include "tests/support/limitedstream.h"

namespace dlr {
namespace {

using Records = std::vector<std::vector<std::string>>;

const std::vector<std::string> Header = {"volume", "path",    "name",    "size",    "date",
                                         "time",   "archive", "comment", "category"};

// Every entry of the fixture, in catalogue order, as the text forms show
// it: tab and ESC as their glyphs (U+25CB, U+2190), the bit-7 bytes in
// UTF-8, a comment line's 0x8B read with bit 7 cleared as 0x0B (U+2642).
const Records Every = {
    {"WORK", "Root", "", "", "", "", "", "Work disk, daily", "Backup"},
    {"WORK", "\\UTIL", "", "", "", "", "", "Tools live here", ""},
    {"WORK", "Root", "COMMAND.COM", "25307", "03/17/87", "12:00:00", "", "", "System"},
    {"WORK", "\\UTIL", "README", "1200", "02/29/88", "23:59:58", "", "Read me \"first\"", ""},
    {"WORK", "\\UTIL", "TOOLS.ARC", "40000", "01/09/88", "18:02:10", "", "", ""},
    {"WORK", "\\UTIL", "GREP.EXE", "9000", "11/04/87", "01:25:00", "TOOLS.ARC", "Finds text",
     "Utilities"},
    {"WORK", "\\UTIL", "CRC.COM", "300", "01/01/88", "00:00:00", "TOOLS.ARC", "", ""},
    {"WORK", "\\GAMES", "PAC.EXE", "61234", "01/01/88", "00:00:00", "",
     "The game\u25CBof\u2190[2Jmazes", "Games"},
    {"G\u00C4MES", "Root", "CHESS.EXE", "3000000000", "12/31/99", "08:00:00", "", "", ""},
    {"G\u00C4MES", "Root", "ODD.DAT", "0", "00/00/80", "00:00:00", "", "", ""},
    {"G\u00C4MES", "Root", "LATE.DAT", "0", "05/05/08", "31:63:62", "", "", ""},
    {"G\u00C4MES", "Root",
     "\u00FC"
     "BER.TXT",
     "0", "01/01/88", "00:00:00", "", "na\u2642ve?", ""},
};

// Keeps the result beside the text, so that a test can stop on a failed write before it picks the
// text apart.
struct Emitted {
  bool ok = false;
  std::string text;
};

// Emits the whole catalogue by file number from 0 up, so that record k of the output belongs to
// row k of Every.
Emitted emit(LoadedCatalogue& c, OutputForm form, const Config& cfg = Config{}) {
  std::vector<uint16_t> all;
  for (uint16_t f = 0; f < c.cat.numFiles; ++f) all.push_back(f);
  MemoryStream out;
  Emitted e;
  e.ok = emitentries(c.cat, cfg, all, form, out);
  e.text = out.data;
  return e;
}

// Keeps empty parts, as empty fields must hold their place: "a\t\tb" gives "a", "" and "b". N
// separators give N + 1 parts, so text that ends in a separator has an empty last part, and empty
// text gives one empty part.
std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(at, start)) != std::string::npos; start = end + 1)
    parts.push_back(text.substr(start, end - start));
  parts.push_back(text.substr(start));
  return parts;
}

/// The control bytes of the text other than those the form is made of.
std::string strayControls(const std::string& text, std::string_view allowed) {
  std::string stray;
  for (char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would count as below 0x20.
    // The unsigned value keeps such bytes out of the result.
    uint8_t b = static_cast<uint8_t>(c);
    if ((b < 0x20 || b == 0x7F) && allowed.find(c) == std::string_view::npos) stray += c;
  }
  return stray;
}

TEST(EmitTest, TabsCarryEveryFieldInCatalogueOrder) {
  LoadedCatalogue c;
  Emitted e = emit(c, OutputForm::Tabs);
  ASSERT_TRUE(e.ok);
  std::vector<std::string> lines = split(e.text, '\n');
  // The empty part behind the last newline proves that the last line was ended. It is dropped
  // before the comparison, or it would count as a thirteenth record.
  ASSERT_EQ(lines.back(), "");  // every line ends
  lines.pop_back();
  Records got;
  // A split at tabs gives the fields back only because a tab inside a field is written as a glyph.
  // PAC.EXE's comment holds one; written raw, it would make ten fields of nine.
  for (const std::string& line : lines) got.push_back(split(line, '\t'));
  EXPECT_EQ(got, Every);
  EXPECT_EQ(strayControls(e.text, "\t\n"), "");
}

// CSV has the fields of the other forms and, as JSON has, each entry's kind.
TEST(EmitTest, CsvReadsBackAsTheFieldsAndTheKind) {
  LoadedCatalogue c;
  Emitted e = emit(c, OutputForm::Csv);
  ASSERT_TRUE(e.ok);
  std::string error;
  std::optional<Records> records = readcsv(e.text, &error);
  ASSERT_TRUE(records) << error << "\n" << e.text;
  ASSERT_FALSE(records->empty());
  std::vector<std::string> header = Header;
  header.push_back("kind");
  EXPECT_EQ(records->front(), header);
  Records every = Every;
  const char* kinds[] = {"disk comment", "subdirectory comment",
                         "file",         "file",
                         "file",         "member",
                         "member",       "file",
                         "file",         "file",
                         "file",         "file"};
  for (size_t i = 0; i < every.size(); ++i) every[i].push_back(kinds[i]);
  EXPECT_EQ(Records(records->begin() + 1, records->end()), every);
  // The texts with a comma and with quotes are quoted, the quotes doubled.
  EXPECT_NE(e.text.find(",\"Work disk, daily\",Backup,disk comment\r\n"), std::string::npos);
  EXPECT_NE(e.text.find(",\"Read me \"\"first\"\"\",,file\r\n"), std::string::npos);
  EXPECT_EQ(strayControls(e.text, "\r\n"), "");
}

TEST(EmitTest, JsonHasEveryFieldWithItsType) {
  LoadedCatalogue c;
  Emitted e = emit(c, OutputForm::Json);
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(strayControls(e.text, "\n"), "");
  std::vector<std::string> lines = split(e.text, '\n');
  ASSERT_EQ(lines.back(), "");
  lines.pop_back();
  ASSERT_EQ(lines.size(), Every.size());

  struct Want {
    std::optional<std::string> size;  // none: null
    std::optional<std::string> date;
    std::optional<std::string> archive, comment, category;
    std::string kind;
    std::string name;
  } want[] = {
      {{}, {}, {}, "Work disk, daily", "Backup", "disk comment", ""},
      {{}, {}, {}, "Tools live here", {}, "subdirectory comment", ""},
      {"25307", "1987-03-17T12:00:00", {}, {}, "System", "file", "COMMAND.COM"},
      {"1200", "1988-02-29T23:59:58", {}, "Read me \"first\"", {}, "file", "README"},
      {"40000", "1988-01-09T18:02:10", {}, {}, {}, "file", "TOOLS.ARC"},
      {"9000", "1987-11-04T01:25:00", "TOOLS.ARC", "Finds text", "Utilities", "member", "GREP.EXE"},
      {"300", "1988-01-01T00:00:00", "TOOLS.ARC", {}, {}, "member", "CRC.COM"},
      // The characters of the text, controls as escapes.
      {"61234", "1988-01-01T00:00:00", {}, "The game\tof\x1b[2Jmazes", "Games", "file", "PAC.EXE"},
      {"3000000000", "1999-12-31T08:00:00", {}, "", {}, "file", "CHESS.EXE"},
      // No calendar date; a date whose time is no time of day.
      {"0", {}, {}, {}, {}, "file", "ODD.DAT"},
      {"0", "2008-05-05", {}, {}, {}, "file", "LATE.DAT"},
      {"0",
       "1988-01-01T00:00:00",
       {},
       "na\x0Bve?",
       {},
       "file",
       "\u00FC"
       "BER.TXT"},
  };
  const std::vector<std::string> order = {"volume",  "path",    "name",     "size", "date",
                                          "archive", "comment", "category", "kind"};
  auto expecttext = [](const JsonValue* v, const std::optional<std::string>& text,
                       const std::string& what) {
    ASSERT_NE(v, nullptr) << what;
    if (!text) {
      EXPECT_TRUE(v->isnull()) << what;
      return;
    }
    EXPECT_EQ(v->type, JsonValue::Type::String) << what;
    EXPECT_EQ(v->text, *text) << what;
  };
  for (size_t k = 0; k < lines.size(); ++k) {
    std::string error;
    std::optional<JsonValue> v = parsejson(lines[k], &error);
    ASSERT_TRUE(v) << error << "\n" << lines[k];
    SCOPED_TRACE(lines[k]);
    EXPECT_EQ(v->order, order);
    expecttext(v->member("volume"), k < 8 ? "WORK" : "G\u00C4MES", "volume");
    expecttext(v->member("path"), Every[k][1], "path");
    expecttext(v->member("name"), want[k].name, "name");
    const JsonValue* size = v->member("size");
    ASSERT_NE(size, nullptr);
    if (want[k].size) {
      EXPECT_TRUE(size->isinteger());
      EXPECT_EQ(size->text, *want[k].size);
    } else {
      EXPECT_TRUE(size->isnull());
    }
    expecttext(v->member("date"), want[k].date, "date");
    expecttext(v->member("archive"), want[k].archive, "archive");
    expecttext(v->member("comment"), want[k].comment, "comment");
    expecttext(v->member("category"), want[k].category, "category");
    expecttext(v->member("kind"), want[k].kind, "kind");
  }
}

// Texts of every length up to 11, copied a word at a time, with a byte
// that is no plain ASCII (in CSV also a comma or a quote, in JSON a quote
// or a backslash) at each place: it comes out as its glyph, or in JSON as
// its character, wherever it stands, and no control byte goes out raw.
TEST(EmitTest, EveryByteOfALongTextIsConvertedWhereverItStands) {
  auto hex = [](uint8_t b) {
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02X", b);
    return std::string(text);
  };
  // The UTF-8 of the byte's code page 437 glyph, or (in JSON, below 0x80)
  // of the character itself.
  auto shown = [](uint8_t b, bool character) {
    std::string s;
    appendutf8(s, character && b < 0x80 ? b : cp437glyph(b));
    return s;
  };
  for (int special : {0x01, 0x09, 0x1F, 0x7F, 0x8E, 0xFF, int{'"'}, int{'\\'}, int{','}}) {
    for (size_t length = 1; length <= 11; ++length) {
      for (size_t at = 0; at < length; ++at) {
        SCOPED_TRACE(std::to_string(special) + " at " + std::to_string(at) + " of " +
                     std::to_string(length));
        std::string plain = std::string("ABCDEFGHIJK").substr(0, length);
        // A comment keeps only the low 7 bits; a volume name keeps all 8.
        const uint8_t low = static_cast<uint8_t>(special & 0x7F);
        std::string volume, comment;
        for (size_t k = 0; k < plain.size(); ++k) {
          volume += k == at ? hex(static_cast<uint8_t>(special)) : std::string(1, plain[k]);
          comment += k == at ? hex(low) : std::string(1, plain[k]);
        }
        LoadedCatalogue c("disk \"" + volume + "\"\nfile X.COM comment=\"" + comment + "\"\n");
        std::string wantVolume = plain, wantComment = plain;
        wantVolume.replace(at, 1, shown(static_cast<uint8_t>(special), false));
        wantComment.replace(at, 1, shown(low, false));
        Emitted t = emit(c, OutputForm::Tabs);
        std::vector<std::string> fields = split(split(t.text, '\n')[0], '\t');
        ASSERT_EQ(fields.size(), Header.size());
        EXPECT_EQ(fields[0], wantVolume);
        EXPECT_EQ(fields[7], wantComment);
        std::string error;
        std::optional<Records> csv = readcsv(emit(c, OutputForm::Csv).text, &error);
        ASSERT_TRUE(csv) << error;
        ASSERT_EQ(csv->size(), 2u);
        EXPECT_EQ((*csv)[1][0], wantVolume);
        EXPECT_EQ((*csv)[1][7], wantComment);

        Emitted j = emit(c, OutputForm::Json);
        EXPECT_EQ(strayControls(j.text, "\n"), "");
        std::optional<JsonValue> v = parsejson(split(j.text, '\n')[0], &error);
        ASSERT_TRUE(v) << error << "\n" << j.text;
        wantVolume = plain;
        wantVolume.replace(at, 1, shown(static_cast<uint8_t>(special), true));
        wantComment = plain;
        wantComment.replace(at, 1, shown(low, true));
        ASSERT_NE(v->member("volume"), nullptr);
        ASSERT_NE(v->member("comment"), nullptr);
        EXPECT_EQ(v->member("volume")->text, wantVolume);
        EXPECT_EQ(v->member("comment")->text, wantComment);
      }
    }
  }
}

TEST(EmitTest, ColumnsAreAlignedWithoutTrailingBlanks) {
  LoadedCatalogue c;
  MemoryStream out;
  ASSERT_TRUE(emitentries(c.cat, Config{}, {2, 5, 0}, OutputForm::Columns, out));
  const std::string gap = "  ";
  EXPECT_EQ(out.data, "WORK" + gap + "Root " + gap + "COMMAND.COM" + gap + "25307" + gap +
                          "03/17/87" + gap + "12:00:00" + gap + std::string(9, ' ') + gap +
                          std::string(16, ' ') + gap + "System\n" + "WORK" + gap + "\\UTIL" + gap +
                          "GREP.EXE   " + gap + " 9000" + gap + "11/04/87" + gap + "01:25:00" +
                          gap + "TOOLS.ARC" + gap + "Finds text      " + gap + "Utilities\n" +
                          "WORK" + gap + "Root " + gap + std::string(11, ' ') + gap + "     " +
                          gap + std::string(8, ' ') + gap + std::string(8, ' ') + gap +
                          std::string(9, ' ') + gap + "Work disk, daily" + gap + "Backup\n");

  // Columns no entry fills take no room; widths count glyphs, not bytes.
  MemoryStream two;
  ASSERT_TRUE(emitentries(c.cat, Config{}, {8, 11}, OutputForm::Columns, two));
  EXPECT_EQ(two.data,
            "G\u00C4MES  Root  CHESS.EXE  3000000000  12/31/99  08:00:00\n"
            "G\u00C4MES  Root  \u00FC"
            "BER.TXT            0  01/01/88  00:00:00  na\u2642ve?\n");
}

TEST(EmitTest, DatesFollowTheConfiguredStyle) {
  // The first date tells day, month and year apart in each style. The second has month 0 and day
  // 0: styles 0 to 2 show the zeros, while style 3 has "ill" where the month's name would be.
  struct Case {
    int16_t style;
    std::string readme, odd;
  } cases[] = {
      {0, "02/29/88", "00/00/80"},
      {1, "29/02/88", "00/00/80"},
      {2, "88/02/29", "80/00/00"},
      {3, "29-Feb-88", "00-ill-80"},
  };
  LoadedCatalogue c;
  for (const Case& k : cases) {
    Config cfg;
    cfg.dateStyle = k.style;
    // Has to follow the change of dateStyle, as cfg is all it gets to work from.
    setdateorder(cfg);
    MemoryStream out;
    ASSERT_TRUE(emitentries(c.cat, cfg, {3, 9}, OutputForm::Tabs, out));
    std::vector<std::string> lines = split(out.data, '\n');
    // Two lines and the empty part behind the last newline.
    ASSERT_EQ(lines.size(), 3u);
    // Field 4 is the date, counting from volume as 0.
    EXPECT_EQ(split(lines[0], '\t')[4], k.readme) << k.style;
    EXPECT_EQ(split(lines[1], '\t')[4], k.odd) << k.style;
  }
}

// --source: the source of each entry's disk as one more field in every
// form; a path's bytes that could act on a terminal or break a form (tab,
// comma, quote, a byte that is no UTF-8) are shown safely, JSON keeps its
// characters.
TEST(EmitTest, TheSourceIsOneMoreFieldInEveryForm) {
  LoadedCatalogue c;
  DiskSource work;
  work.path = "/disks/a\tb, \"c\"\xFF\xC3\xA9.img";
  work.member = "DISK1.IMG";
  work.partition = 2;
  DiskSources sources = {work, std::nullopt};
  const std::string shown = "/disks/a\u25CBb, \"c\"\u00A0\u00E9.img//DISK1.IMG (partition 2)";
  const std::vector<uint16_t> entries = {2, 8};  // COMMAND.COM on WORK, CHESS.EXE on the other disk
  auto emitted = [&](OutputForm form) {
    MemoryStream out;
    EXPECT_TRUE(emitentries(c.cat, Config{}, entries, form, out, &sources));
    return out.data;
  };

  std::vector<std::string> lines = split(emitted(OutputForm::Tabs), '\n');
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(split(lines[0], '\t'),
            (std::vector<std::string>{"WORK", "Root", "COMMAND.COM", "25307", "03/17/87",
                                      "12:00:00", "", "", "System", shown}));
  EXPECT_EQ(split(lines[1], '\t').size(), 10u);
  EXPECT_EQ(split(lines[1], '\t').back(), "");

  std::string error;
  std::optional<Records> csv = readcsv(emitted(OutputForm::Csv), &error);
  ASSERT_TRUE(csv) << error;
  ASSERT_EQ(csv->size(), 3u);
  EXPECT_EQ((*csv)[0].back(), "source");
  EXPECT_EQ((*csv)[0].size(), 11u);
  EXPECT_EQ((*csv)[1].back(), shown);
  EXPECT_EQ((*csv)[2].back(), "");

  lines = split(emitted(OutputForm::Json), '\n');
  ASSERT_EQ(lines.size(), 3u);
  std::optional<JsonValue> first = parsejson(lines[0], &error),
                           second = parsejson(lines[1], &error);
  ASSERT_TRUE(first && second) << error;
  EXPECT_EQ(first->order.back(), "source");
  const JsonValue* source = first->member("source");
  ASSERT_NE(source, nullptr);
  ASSERT_NE(source->member("path"), nullptr);
  EXPECT_EQ(source->member("path")->text, "/disks/a\tb, \"c\"\u00A0\u00E9.img");
  EXPECT_EQ(source->member("member")->text, "DISK1.IMG");
  EXPECT_EQ(source->member("partition")->text, "2");
  EXPECT_TRUE(second->member("source")->isnull());

  // On a terminal the last column; an entry without one ends as before.
  lines = split(emitted(OutputForm::Columns), '\n');
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].ends_with("  System  " + shown)) << lines[0];
  EXPECT_TRUE(lines[1].ends_with("08:00:00")) << lines[1];
  for (OutputForm form : {OutputForm::Columns, OutputForm::Tabs, OutputForm::Json, OutputForm::Csv})
    EXPECT_EQ(strayControls(emitted(form), "\r\n\t"), "");
}

TEST(EmitTest, NothingFoundWritesNothingButTheCsvHeader) {
  LoadedCatalogue c;
  for (OutputForm form :
       {OutputForm::Columns, OutputForm::Tabs, OutputForm::Json, OutputForm::Csv}) {
    MemoryStream out;
    ASSERT_TRUE(emitentries(c.cat, Config{}, {}, form, out));
    EXPECT_EQ(out.data, form == OutputForm::Csv
                            ? "volume,path,name,size,date,time,archive,comment,category,kind\r\n"
                            : "");
  }
}

TEST(EmitTest, AFailedWriteIsReported) {
  LoadedCatalogue c;
  for (OutputForm form :
       {OutputForm::Columns, OutputForm::Tabs, OutputForm::Json, OutputForm::Csv}) {
    MemoryStream outbytes;
    LimitedStream out(outbytes, 40);
    EXPECT_FALSE(emitentries(c.cat, Config{}, {2, 3, 4}, form, out)) << static_cast<int>(form);
  }
}

// With several catalogues each entry begins with its catalogue's name (UTF-8
// as the host gives it): quoted in CSV where it holds a comma or a quote,
// a JSON string, the first tab-separated field, a column of its own.
TEST(EmitTest, SeveralCataloguesNameEachEntrysCatalogueFirst) {
  LoadedCatalogue a, b("disk OTHER\nfile X.TXT\n");
  const std::string odd =
      "\xC3\x9C"
      "ber \"alt\", 2.DIR";  // Über "alt", 2.DIR
  const std::vector<FoundEntries> found = {{&a.cat, {2}, "CAT.DIR"}, {&b.cat, {0}, odd}};
  auto emitted = [&](OutputForm form) {
    MemoryStream out;
    EXPECT_TRUE(emitentries(found, Config{}, form, true, out));
    return out.data;
  };
  std::string error;
  std::optional<Records> csv = readcsv(emitted(OutputForm::Csv), &error);
  ASSERT_TRUE(csv) << error;
  ASSERT_EQ(csv->size(), 3u);
  EXPECT_EQ((*csv)[0][0], "catalogue");
  EXPECT_EQ((*csv)[1][0], "CAT.DIR");
  EXPECT_EQ((*csv)[1][1], "WORK");
  EXPECT_EQ((*csv)[2][0], odd);
  EXPECT_EQ((*csv)[2][3], "X.TXT");

  const std::vector<std::string> json = split(emitted(OutputForm::Json), '\n');
  ASSERT_EQ(json.size(), 3u);
  for (size_t k = 0; k < 2; ++k) {
    std::optional<JsonValue> v = parsejson(json[k], &error);
    ASSERT_TRUE(v) << error << "\n" << json[k];
    EXPECT_EQ(v->order.front(), "catalogue");
    EXPECT_EQ(v->member("catalogue")->text, k == 0 ? "CAT.DIR" : odd);
  }

  EXPECT_EQ(emitted(OutputForm::Tabs),
            "CAT.DIR\tWORK\tRoot\tCOMMAND.COM\t25307\t03/17/87\t12:00:00\t\t\tSystem\n" + odd +
                "\tOTHER\tRoot\tX.TXT\t0\t01/01/88\t00:00:00\t\t\t\n");
  // The widths count characters: the name of 17 characters (18 bytes)
  // takes 17 columns.
  const std::vector<std::string> columns = split(emitted(OutputForm::Columns), '\n');
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[0].substr(0, 7 + 10 + 2 + 4), "CAT.DIR" + std::string(10, ' ') + "  WORK");
  EXPECT_EQ(columns[1].substr(0, odd.size() + 2 + 5), odd + "  OTHER");
}

}  // namespace
}  // namespace dlr
