// Writes the seed corpus of every fuzz target: well-formed files made by the
// suite's own writers and a few damaged ones, so that fuzzing starts deep in
// each reader. Usage: fuzzseeds SOURCEDIR OUTDIR (OUTDIR/<target>/<n>).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/catalogue/sources.h"
#include "common/config/config.h"
#include "common/config/configfile.h"
#include "common/disks/fatlayout.h"
#include "common/util/coding.h"
#include "fuzz/fuzzinput.h"
#include "tests/support/imdwriter.h"
#include "tests/support/memoryfiles.h"
#include "tools/diskimage.h"
#include "tools/fixture.h"

namespace dlr {
namespace {

namespace fs = std::filesystem;

// Order matters here. Entry 0 is empty, and sessions picks from entries 1 to 4 by index, so new
// descriptions belong at the end. From entry 5 on, most are damaged on purpose, such as a header
// that claims 3 files over two records, or 0xFFFF disks over one.
const char* const Catalogues[] = {
    "",
    R"(disk WORK total=362496 free=1024 date=03/27/88
subdir \GAMES label=games
diskcomment "Work disk" category=BACKUP
file COMMAND.COM size=25307 date=03/17/87 time=12:00:00
file PAC.ARC dir=games size=40000 label=pac
file PAC.EXE member=pac size=61234 comment="The game"
file README. dir=\GAMES commentflag=x comment="still read"
)",
    "version 1.10\ndisk OLD\nfile A.TXT comment=\"release one\"\nfile B.TXT\n",
    R"(disk "AB\n" raw
disk "\xe9t\xe9" boot=0x00
file X.Y comment="\xc1bit7\r" category=""
)",
    R"(disk ONE
subdir \A
subdir \A\B
dircomment 2 "in B"
file F.TX dir=2 nametail=XY exttail=Z
file G.ARC dir=1 label=g
file H.EXE member=g
file I.EXE member=40000
file J.TXT disk=77 dir=999
)",
    "disk ONE\nfile A.TXT\nfile B.TXT\nheader files=3\n",
    "disk ONE\nfile A.TXT comment=\"x\"\nfile B.TXT comment=\"y\"\ntruncate file=1 offset=5\n",
    "disk ONE\nfile A.TXT category=\"last\"\nnofinallf\n",
    "magic DISKLORF\ndisk ONE\n",
    "disk ONE\nheader disks=0xFFFF\n",
    "disk ONE\nfile A.TXT commentflag=0xFF\n",
};

// Binary mode keeps CR, LF and Ctrl-Z bytes as they are in the seed. The temporary stream closes
// at the end of its statement, so the file is complete on return.
void writefile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

// A file that can't be opened gives an empty string, not an error.
std::string readfile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A description that fails to build is reported, but its bytes are still pushed. This keeps the
// result index for index with Catalogues, which sessions and main rely on.
std::vector<std::string> catalogues() {
  std::vector<std::string> out;
  for (const char* d : Catalogues) {
    std::string error;
    std::string bytes = buildcatalogue(d, &error);
    if (!error.empty()) std::fprintf(stderr, "seed catalogue: %s\n", error.c_str());
    out.push_back(bytes);
  }
  return out;
}

/// Configuration files as putconf writes them: the defaults, and a Config
/// with every field changed.
std::vector<std::string> configs() {
  MemoryHost host;
  // Spare keys for messages putconf may wait at, since nobody is there to type.
  host.keys.script = std::string(8, ' ');
  Config cfg;
  Console con(host, cfg);
  auto ready = DriveCheck{.on = false};
  putconf(con, cfg, ready, "A.CNF");
  setcategorydefaults(cfg);
  cfg.maxFiles = 16379;
  cfg.dateStyle = 3;
  cfg.makeBakFiles = 0;
  cfg.exceptions.push_back({"", "BAK"});
  cfg.exceptions.push_back({"IBMBIO", ""});
  // Screen mode and rows are set on the console and not in cfg, so they have to change before the
  // second putconf.
  con.screenMode = ColourScreen;
  con.configRows = 43;
  putconf(con, cfg, ready, "B.CNF");
  std::string a = host.memfiles.content("A.CNF").value_or(""),
              b = host.memfiles.content("B.CNF").value_or("");
  // The last two seeds are cut short: one loses its final byte, the other keeps at most 120 bytes.
  // Were a empty, the size would wrap to the largest size_t and substr would still return an empty
  // string.
  return {a, b, a.substr(0, a.size() - 1), b.substr(0, 120)};
}

std::vector<std::string> printdefs(const fs::path& source) {
  std::string caps = "A test printer\n-------\n";
  // The values stand in the same order as in the lister target's definition, from name to lower
  // right corner. The three init strings separate their numbers in different ways: comma and
  // space, comma, space.
  const char* values[] = {"Test", "Label", "27, 64", "27,67,6", "27 48", "12", "5",  "3",
                          "34",   "2",     "6",      "5",       "8",     "66", "40", "12",
                          "179",  "196",   "218",    "191",     "192",   "217"};
  std::string plain = caps, crlf;
  for (const char* v : values) plain += std::string("caption\n") + v + "\n";
  for (char c : plain) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  // Five seeds: the sample from the source tree, the same text with LF and with CRLF, one whose
  // last line ends in Ctrl-Z instead of LF, and one without the dashed marker line.
  return {readfile(source / "sample" / "DLRPRINT.DEF"), plain, crlf,
          plain.substr(0, plain.size() - 1) + "\x1a", "no marker\n"};
}

// Four option bytes go before the text. Their length is passed explicitly because some hold a zero
// byte, at which a plain C string would end.
std::vector<std::string> comments() {
  auto with = [](std::string opts, const std::string& text) { return opts + text; };
  return {
      with(std::string("\x01\x00\x09\x0d", 4),
           "README.TXT   The readme\nmakefile  builds it\nPAC.EXE\tThe game\n"),
      with(std::string("\x06\x00\x09\x0d", 4),
           "README   TXT The readme\r\nPAC      EXE The game\x7f cut\n"),
      with(std::string("\x07\x02\x30\x05", 4),
           "  A.B " + std::string(300, 'x') + "\n\x1aREADME.TXT after\n"),
      with(std::string("\x39\x00\x09\x0d", 4),
           "\xd2\xc5\xc1\xc4\xcd\xc5.TXT bit seven\nlast line no end"),
  };
}

// The first byte seeds the timing in the key target, so these four run with different delays. Two
// literals are split after a hex escape because the following a, b or c would otherwise be read as
// more hex digits of it.
std::vector<std::string> keys() {
  return {
      "\x01"
      "abc\rDEF\x7f\x7fG\n",
      "\x02\x1b[A\x1b[B\x1b[C\x1b[D\x1bOP\x1b[15;2~\x1b[1;5H\x1b[[A\x1bx\x1b\x1bq",
      "\x03\xc3\xa9\xe2\x94\x80\xf0\x9f\x98\x80\xff\x1b[999999999999~\x1b[?1;2c",
      "\x04Hello\x1b"
      "a\x1b[2~ins\x1b[3~\x1bOH\x1bOF\r\x1b",
  };
}

/// Catalogues with the keys of one DLRLIST session each: listings to a
/// file, the printer and the screen, covers, labels, the volume list and
/// its export, the statistics.
std::vector<std::string> sessions(const std::vector<std::string>& cats) {
  const char* keys[] = {
      "3\r\r\rdOUT.TXT\ry\x11",
      "9\r\r1,-5\rp2\r  \x11",
      "1\r4\r*\r\rs  \x11",
      "c\r\r\rp1\r  \x11",
      "b\rWORK\r\r\rdOUT.TXT\ry\x11",
      "l\r\rp nn  \x11",
      "v1ye,OUT.TXT\r\x11",
      "v0nsx \x16   \x11",
      "dxdxr\rq\x1bqy",
  };
  std::vector<std::string> out;
  // The index runs 1, 2, 3, 4, 1 and so on, which skips the empty catalogue and the damaged ones:
  // a session should get past loading and reach the reports. cats needs at least five entries.
  for (size_t i = 0; i < std::size(keys); ++i)
    out.push_back(fuzz::joinparts({cats[1 + i % 4], keys[i]}));
  return out;
}

// Three parts per seed. An empty part still takes its place between marks, so the later parts
// don't move up.
std::vector<std::string> names() {
  return {
      fuzz::joinparts({"B:", "A:\\DATA\\DISKLORE.DIR", "DISKLORE.DIR"}),
      fuzz::joinparts({"CAT", "", "DISKLORE.DIR"}),
      fuzz::joinparts({"", "C:\\CAT\\", "DISKLORE.CNF"}),
      fuzz::joinparts({"a/b.c/d.", "/home/me/", "DLRPRINT.DEF"}),
      fuzz::joinparts({"X:..\\..\\.X", ":", "Z:.\\"}),
  };
}

/// Floppy images by the image writer: a whole one, and small ones (the
/// sector count cut to 40 and the image after it) in which mutations reach
/// the FAT and the folders soon.
std::vector<std::string> fatimages() {
  const char* const descriptions[] = {
      "image 160 label=SEED\ndir \\SUB\ndir \\SUB\\DEEP\nfile \\A.TXT size=700\n"
      "arc \\SUB\\T.ARC\nmember M.TXT size=40\nmember N.COM text=\"x\"\nfile \\SUB\\DEEP\\B.EXE "
      "size=90 hidden\n",
      "image 160\nfile \\IO.SYS size=10\nfile \\MSDOS.SYS size=10\nfile \\EMPTY.DAT\n",
  };
  std::vector<std::string> out;
  for (const char* d : descriptions) {
    std::string error;
    std::string image = builddiskimage(d, &error);
    if (!error.empty()) std::fprintf(stderr, "seed image: %s\n", error.c_str());
    // 40 sectors of 512 bytes are 20480 bytes. The boot sector's count is then patched to 40 as
    // well, so that the image agrees with its new length and is not simply a truncated disk.
    std::string small = image.substr(0, 40 * 512);
    encodeword(reinterpret_cast<uint8_t*>(&small[fatboot::Sectors]), 40);
    out.push_back(small);
  }
  std::string error;
  out.push_back(builddiskimage("image 360 label=WHOLE\nfile \\README.TXT size=3000\n", &error));
  return out;
}

/// Archives by the image writer: the first byte of each input says whether
/// the file is named .ARC (bit 0) and how many members may be kept.
std::vector<std::string> arcs() {
  std::string a = buildarc(
      {{"A.TXT", 0x1021, 0, "hello"}, {"LONGNAME.EXE", 0x1181, 0x6C2F, std::string(300, 'x')}});
  // 41h and 40h differ only in bit 0, so the same archive is read once as an .ARC file and once
  // under another name. The others are an archive cut after 40 bytes, one without members, and a
  // handmade header with zeros after the name.
  return {std::string("\x41") + a, std::string("\x40") + a, std::string("\x07") + a.substr(0, 40),
          std::string("\x09") + buildarc({}),
          std::string("\x41") + "\x1a\x01OLD.BAS" + std::string(23, '\0')};
}

/// ImageDisk files of floppies by the image writer: compressed and not,
/// sectors unavailable, deleted and read with errors, the maps, a comment.
std::vector<std::string> imds() {
  std::string error;
  const std::string flat = builddiskimage(
      "image 160 label=IMDSEED\ndir \\SUB\nfile \\A.TXT size=700\narc \\SUB\\T.ARC\nmember M.TXT "
      "size=40\n",
      &error);
  if (!error.empty()) std::fprintf(stderr, "seed image: %s\n", error.c_str());
  imd::Layout plain = imd::floppylayout(flat.size());
  imd::Layout marked = plain;
  marked.comment = "Seed disk\r\nsecond line\r\n";
  marked.compress = false;
  marked.cylinderMap = marked.headMap = true;
  marked.interleave = 3;
  marked.unavailable = {200, 201};
  marked.deleted = {5};
  marked.errors = {6, 300};
  imd::Layout small = plain;
  // Two cylinders of a 160K floppy, with one side and 8 sectors a track, are 16 sectors. The data
  // passed below is cut to the same 16 * 512 bytes and must change together with this number.
  small.cylinders = 2;
  return {imd::writeimd(flat, plain), imd::writeimd(flat, marked),
          imd::writeimd(flat.substr(0, 16 * 512), small)};
}

/// A small ISO 9660 image written here: the volume descriptors, the root
/// with two files and a folder, the folder with a file of a long name.
std::vector<std::string> isos() {
  constexpr size_t Sector = 2048;
  // Sector plan: 0 to 15 stay zero, 16 holds the primary descriptor, 17 the terminator, 18 the
  // root, 19 the folder SUB, 20 the text and 21 the archive. The extents in the records below are
  // these numbers.
  std::string iso(22 * Sector, '\0');
  // Overwrites in place, so the image keeps its size as long as the bytes end inside it. An
  // archive above 2048 bytes would run past sector 21 and make the image longer than the 22
  // sectors it declares.
  auto put = [&](size_t at, std::string_view bytes) { iso.replace(at, bytes.size(), bytes); };
  // ISO 9660 stores such numbers twice, little-endian and then big-endian. For 18, bytes 0 and 7
  // become 12h and the six between them 0.
  auto both32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      iso[at + i] = static_cast<char>(v >> (8 * i));
      iso[at + 7 - i] = static_cast<char>(v >> (8 * i));
    }
  };
  // A directory record at `at`; its length.
  auto record = [&](size_t at, std::string_view name, uint32_t extent, uint32_t length, bool dir) {
    // 33 fixed bytes and the name, padded to an even length: a name of 1 gives 34, README.TXT;1
    // with 12 gives 33 + 12 + 1 = 46. The callers add this result to reach the next record.
    const size_t size = 33 + name.size() + (name.size() % 2 == 0);
    iso[at] = static_cast<char>(size);
    both32(at + 2, extent);
    both32(at + 10, length);
    put(at + 18, std::string("\x58\x03\x1b\x0e\x05\x0a\x00", 7));  // 1988-03-27 14:05:10
    iso[at + 25] = dir ? 2 : 0;
    iso[at + 28] = iso[at + 31] = 1;
    iso[at + 32] = static_cast<char>(name.size());
    put(at + 33, name);
    return size;
  };
  const std::string arc = buildarc({{"A.TXT", 0x1021, 0, "hello"}});
  const size_t pvd = 16 * Sector;
  iso[pvd] = 1;
  put(pvd + 1, "CD001\x01");
  put(pvd + 40, "SEED CD" + std::string(25, ' '));
  both32(pvd + 80, 22);
  iso[pvd + 120] = iso[pvd + 123] = 1;
  iso[pvd + 124] = iso[pvd + 127] = 1;
  iso[pvd + 129] = iso[pvd + 130] = 0x08;  // 2048, both orders
  // The root's record is repeated inside the descriptor and has to name the same extent as the
  // root's own first entry. The name is one zero byte, which needs the explicit length 1.
  record(pvd + 156, std::string_view("\0", 1), 18, Sector, true);
  iso[17 * Sector] = static_cast<char>(255);
  put(17 * Sector + 1, "CD001\x01");
  // A directory starts with itself (name 0) and its parent (name 1); the root is its own parent.
  // The other names follow in ascending order, as the standard asks.
  size_t at = 18 * Sector;
  at += record(at, std::string_view("\0", 1), 18, Sector, true);
  at += record(at, "\x01", 18, Sector, true);
  at += record(at, "README.TXT;1", 20, 6, false);
  at += record(at, "SUB", 19, Sector, true);
  record(at, "T.ARC;1", 21, static_cast<uint32_t>(arc.size()), false);
  at = 19 * Sector;
  at += record(at, std::string_view("\0", 1), 19, Sector, true);
  at += record(at, "\x01", 18, Sector, true);
  record(at, "A_RATHER_LONG_NAME.TEXT;1", 20, 6, false);
  // These 6 bytes serve two records, README.TXT in the root and the long name in SUB, which both
  // point to extent 20 with length 6.
  put(20 * Sector, "hello\n");
  put(21 * Sector, arc);
  // The second image ends after sector 18: the root can be read, but its folder and files lie
  // beyond the end.
  return {iso, iso.substr(0, 19 * Sector)};
}

/// A tar archive written here: each file a ustar header and its data in
/// blocks of 512, then two empty blocks.
std::string buildtar(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string tar;
  for (const auto& [name, data] : files) {
    std::string h(512, '\0');
    // The name field has 100 bytes; a longer name would run into the mode that is written next.
    h.replace(0, name.size(), name);
    char field[32];
    std::snprintf(field, sizeof field, "%07o", 0644);
    h.replace(100, 8, field, 8);
    h.replace(108, 8, "0000000", 8);
    h.replace(116, 8, "0000000", 8);
    // Eleven octal digits and the zero byte snprintf adds fill the 12 bytes. A text of 8 bytes
    // gives 00000000010.
    std::snprintf(field, sizeof field, "%011o", static_cast<unsigned>(data.size()));
    h.replace(124, 12, field, 12);
    std::snprintf(field, sizeof field, "%011o", 575474400u);  // 1988-03-27
    h.replace(136, 12, field, 12);
    h[156] = '0';
    // The literal is split because \0 followed by 00 would be read as one octal escape, and the
    // version digits would be lost.
    h.replace(257, 8,
              std::string("ustar\0"
                          "00",
                          8));
    // The checksum is taken over the header with its own field filled with spaces, so this must
    // come after the other fields are set. Six digits and a zero byte then replace seven of the
    // spaces, and the eighth stays.
    h.replace(148, 8, std::string(8, ' '));
    unsigned sum = 0;
    for (char c : h) sum += static_cast<unsigned char>(c);
    std::snprintf(field, sizeof field, "%06o", sum);
    h.replace(148, 7, field, 7);
    // The outer remainder matters for data that already fills its blocks: 8 bytes get 504 of
    // padding, 512 bytes get 0 and not another 512.
    tar += h + data + std::string((512 - data.size() % 512) % 512, '\0');
  }
  return tar + std::string(1024, '\0');
}

/// Archives of a floppy image and a text, and of plain files (a folder).
std::vector<std::string> archives() {
  std::string error;
  const std::string image = builddiskimage(
      "image 160 label=TARSEED\nfile \\A.TXT size=300\narc \\T.ARC\nmember M.TXT size=40\n",
      &error);
  if (!error.empty()) std::fprintf(stderr, "seed image: %s\n", error.c_str());
  const std::string arc = buildarc({{"A.TXT", 0x1021, 0, "hello"}});
  return {
      buildtar({{"DISK1.IMG", image}, {"README.TXT", "read me\n"}}),
      buildtar({{"DOCS/README.TXT", "read me\n"}, {"DOCS/T.ARC", arc}, {"a long name.text", "x"}})};
}

}  // namespace
}  // namespace dlr

int main(int argc, char** argv) {
  using namespace dlr;
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzzseeds SOURCEDIR OUTDIR\n");
    return 2;
  }
  const fs::path out = argv[2];
  // Writes seeds as seed0, seed1 and so on in a folder named after the target. A second run
  // overwrites them but leaves files with higher numbers in place.
  auto put = [&](const std::string& target, const std::vector<std::string>& seeds) {
    for (size_t i = 0; i < seeds.size(); ++i)
      writefile(out / target / ("seed" + std::to_string(i)), seeds[i]);
  };
  std::vector<std::string> cats = catalogues();
  put("loader", cats);
  std::vector<std::string> joins;
  // Pairs each catalogue with its successor, the last with the first, so each one serves once as
  // first database and once as second. Odd pairs type a category, even ones only Enter and Escape.
  for (size_t i = 0; i < cats.size(); ++i)
    joins.push_back(
        fuzz::joinparts({cats[(i + 1) % cats.size()], cats[i], i % 2 ? "GAMES\r\r" : "\r\x1b"}));
  // The same database on both sides, so that its names and categories all occur twice in the
  // merge.
  joins.push_back(fuzz::joinparts({cats[1], cats[1], "Tools\rMore\r"}));
  put("join", joins);
  put("config", configs());
  put("printdef", printdefs(argv[1]));
  put("comments", comments());
  put("keys", keys());
  put("completion", names());
  put("lister", sessions(cats));
  put("fat", fatimages());
  put("arc", arcs());
  put("imd", imds());
  put("iso", isos());
  put("archive", archives());
  std::vector<std::string> finds;
  const char* lines[] = {"",
                         "*.COM\n*.EXE",
                         "--comment\ngame\n--arc",
                         "--disk\nW*\n--category\n\n*.*",
                         "--json\nREAD*.*",
                         "--csv\n*"};
  // The six argument sets repeat over the catalogues, so catalogue 6 gets the empty set again.
  for (size_t i = 0; i < cats.size(); ++i)
    finds.push_back(fuzz::joinparts({cats[i], lines[i % std::size(lines)]}));
  put("find", finds);
  DiskSource line;
  line.disk = 1;
  line.identity = {"GAMES07    ", 0x5D99, 1457664, 12800, 42};
  // The tab, the backslash and the byte FFh are there for the escaping, since a tab also separates
  // the fields of a line.
  line.path = "/home/me/disks/a\tb\\c\xFF.img";
  line.member = "DISK1.IMG";
  line.partition = 5;
  line.size = 1474560;
  line.modified = SourceTime{1766657472, 123456789};
  line.digest = std::string(64, 'a');
  const std::string text = std::string(SourcesHeader) + "\n" + sourceline(line) + "\n";
  // One good line alone, then the same with a handwritten line whose optional fields are zero,
  // empty or a dash, then with two malformed lines after it.
  put("sources",
      {text,
       text + "0\tX\t1980-00-00\t0\t0\t0\tfolder\t/\t\t0\t-\t-\t" + std::string(64, '0') + "\n",
       text + "broken\n\\x\t\n"});
  return 0;
}
