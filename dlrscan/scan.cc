#include "dlrscan/scan.h"

#include <algorithm>
#include <map>
#include <memory>

#include "common/catalogue/cataloguename.h"
#include "common/catalogue/loader.h"
#include "common/config/config.h"
#include "common/config/configfile.h"
#include "common/console/completion.h"
#include "common/disks/shortnames.h"
#include "common/disks/source.h"
#include "common/platform/errorlines.h"
#include "common/platform/media.h"
#include "common/platform/replace.h"
#include "common/util/cp437.h"
#include "dlrscan/append.h"
#include "dlrscan/setup.h"

namespace dlr {

namespace {

constexpr std::string_view Program = "dlrscan";
constexpr std::string_view NoName = "NO NAME";
constexpr int ProgressWidth = 79;
constexpr int ProgressEveryMs = 100;

// A host name as it may be shown: control bytes as "?".
std::string printable(std::string_view s) {
  std::string out(s);
  // Bytes of 0x80 and above stay as they are, so UTF-8 names remain whole; each control byte
  // becomes one "?" and the length does not change.
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

// A volume name as the PC shows it, in UTF-8, without its padding.
std::string shownvolume(std::string_view name) {
  std::string out;
  for (char c : name) appendglyph(out, static_cast<uint8_t>(c), true);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The characters of UTF-8 text, and the byte where character n begins.
size_t charactercount(std::string_view s) {
  return static_cast<size_t>(
      std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}
size_t characterstart(std::string_view s, size_t n) {
  size_t at = 0;
  for (; at < s.size(); ++at)
    if ((s[at] & 0xC0) != 0x80 && n-- == 0) break;
  return at;
}

// The date plays no part, so the value falls back to 0 at midnight. 14:05:10.50 gives 50710500.
int64_t msofday(const DateTime& t) {
  return ((int64_t{t.hour} * 60 + t.minute) * 60 + t.second) * 1000 + int64_t{t.hundredths} * 10;
}

// The messages, the progress line and the summary lines of a run.
class Report {
 public:
  Report(CommandHost& host, bool quiet)
      : host(host), showprogress(!quiet && host.outputisterminal()) {}

  /// "dlrscan: NAME: reason" on standard error.
  void error(std::string_view name, std::string_view reason) {
    // The progress line is cleared first, or the message would start in the middle of it.
    endprogress();
    tellerror(host, Program, printable(name) + ": " + std::string(reason));
  }

  /// The progress line for source i of n, at most every tenth of a second.
  void progress(size_t i, size_t n, std::string_view source) {
    if (!showprogress || n < 2) return;
    const int64_t now = msofday(host.now());
    // The absolute difference matters at midnight: the clock falls from near 86400000 to 0, and a
    // plain negative difference would hold the line back for the rest of the run. After a message
    // has cleared the line, shown is false and the next call draws at once.
    if (shown && std::abs(now - last) < ProgressEveryMs) return;
    last = now;
    std::string text = "Scanning " + std::to_string(i + 1) + " of " + std::to_string(n) + ": ";
    std::string name;
    appendterminaltext(name, printable(source));
    // "Scanning 1 of 2: " takes 17 columns and leaves 62, so a longer name becomes "..." and its
    // last 59 characters. The test before the subtraction keeps the unsigned result from wrapping.
    const size_t room = text.size() < ProgressWidth ? ProgressWidth - text.size() : 0;
    // The end of a long name tells more than its start; it is cut between
    // characters, never inside one.
    if (size_t chars = charactercount(name); chars > room)
      name = "..." + name.substr(characterstart(name, chars - (room > 3 ? room - 3 : 0)));
    // The carriage return goes back to the first column, and the escape sequence erases what a
    // longer earlier line left behind.
    host.standardoutput().puttext("\r" + text + name + "\x1b[K");
    host.standardoutput().flush();
    shown = true;
  }

  void endprogress() {
    // Without a line on the screen nothing is written, so redirected output never receives the
    // escape sequence.
    if (!shown) return;
    host.standardoutput().puttext("\r\x1b[K");
    host.standardoutput().flush();
    shown = false;
  }

  void line(const std::string& text) { host.standardoutput().puttext(text + "\n"); }

 private:
  CommandHost& host;
  bool showprogress;
  bool shown = false;
  int64_t last = 0;
};

// A source's name in a summary line: nothing in it acts on the terminal.
std::string shownsource(std::string_view source) {
  std::string out;
  appendterminaltext(out, printable(source));
  return out;
}

// The summary line of a disk, without what it replaced; `leftout` says why
// members were left out, for a disk that had some.
std::string summaryline(std::string_view volume, const DiskRecord& r, const DiskContents& c,
                        std::string_view leftout) {
  std::string name = shownvolume(volume);
  // Eleven columns, whatever the glyphs' byte lengths.
  size_t columns = 0;
  for (unsigned char ch : name) columns += (ch & 0xC0) != 0x80;
  name.append(columns < 11 ? 11 - columns : 0, ' ');
  std::string s = name + "  total " + std::to_string(r.block.totalBytes()) + "  free " +
                  std::to_string(r.block.freeBytes()) + "  files " +
                  std::to_string(r.block.fileCount()) + "  subdirectories " +
                  std::to_string(r.block.subdirCount()) + "  ARC members " +
                  std::to_string(c.numMembers);
  if (c.membersLeftOut)
    s += " (" + std::to_string(c.membersLeftOut) + " left out: " + std::string(leftout) + ")";
  if (c.leftOut) s += "  left out " + std::to_string(c.leftOut);
  return s;
}

// The summary lines of a run, and the source of each disk it catalogued,
// so that a disk catalogued twice in one run tells which scan replaced
// which.
class Summaries {
 public:
  /// Disk d from `source`, with its line; `replaced` when it took the place
  /// of a disk of that name. The source that gave disk d earlier in this
  /// run, if one did.
  std::optional<std::string> add(size_t d, const std::string& source, const std::string& line,
                                 bool replaced) {
    auto [it, first] = bydisk.try_emplace(d, Disk{source, kept.size(), replaced});
    std::string ending = replaced ? "  (replaced)" : "";
    std::optional<std::string> earlier;
    if (!first) {
      Disk& before = it->second;
      earlier = before.source;
      kept[before.line].second =
          std::string(before.replaced ? "  (replaced, then replaced by " : "  (replaced by ") +
          shownsource(source) + ")";
      ending = "  (replaced " + shownsource(before.source) + ")";
      before = {source, kept.size(), before.replaced};
    }
    kept.emplace_back(line, ending);
    return earlier;
  }

  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const auto& [line, ending] : kept) out.push_back(line + ending);
    return out;
  }

 private:
  struct Disk {
    std::string source;
    size_t line;
    bool replaced;  // a disk the catalogue had before the run
  };
  std::map<size_t, Disk> bydisk;
  std::vector<std::pair<std::string, std::string>> kept;  // line, ending
};

// Where the run's table limits came from, for the messages that name one.
enum class LimitSource { File, Defaults, Unreadable, NewConfig };

// The configuration of a run.
struct RunConfig {
  Config cfg;
  /// The configuration file looked for: the name DLRICNF gives, else
  /// DISKLORE.CNF in the current folder.
  std::string file;
  LimitSource source = LimitSource::Defaults;
  /// No configuration file was found for a new catalogue: the one it gets
  /// is written beside it.
  bool write = false;
};

RunConfig readrunconfig(CommandHost& host, Report& report, bool newcatalogue) {
  RunConfig run;
  run.file = configfilename(host, std::nullopt);
  switch (readconfigordefaults(host.files(), run.file, run.cfg, host.availablememory())) {
    case ConfigRead::Complete:
      run.source = LimitSource::File;
      return run;
    case ConfigRead::NotFound:
      if (nametaken(host.files(), run.file)) {
        report.error(run.file, "cannot be read; the defaults are used");
        break;
      }
      if (newcatalogue) {
        setnewcatalogueconfig(run.cfg);
        run.source = LimitSource::NewConfig;
        run.write = true;
      }
      return run;
    case ConfigRead::Damaged:
    case ConfigRead::NoMemory:
      report.error(run.file, "damaged configuration file; the defaults are used");
      break;
  }
  run.source = LimitSource::Unreadable;
  return run;
}

// Where a limit of the run came from, as its messages name it.
std::string limitorigin(const RunConfig& run, const std::string& field) {
  switch (run.source) {
    case LimitSource::File:
      return field + " in " + run.file;
    case LimitSource::Defaults:
      return "the default; no configuration file";
    case LimitSource::Unreadable:
      return "the default; " + run.file + " cannot be read";
    case LimitSource::NewConfig:
      break;
  }
  return field + " of a new catalogue";
}

// How a limit below the largest can be raised.
std::string raisehint(const RunConfig& run) {
  const std::string most = std::to_string(MaxLimit);
  std::string how = "raise the limit in DLRLIST's configuration dialog (O), up to " + most;
  if (run.source != LimitSource::File) how += ", and save it as " + run.file;
  if (run.source == LimitSource::Defaults)
    how +=
        "; or scan into a new catalogue, whose configuration DLRSCAN writes with limits of " + most;
  return how;
}

// Tells each limit the run would pass, where it came from, and how to raise
// it or go on into more catalogues (`split`).
void tellexceededlimits(Report& report, const std::string& name, const RunConfig& run,
                        uint64_t disks, uint64_t subdirs, uint64_t files,
                        const std::string& split) {
  const Config& cfg = run.cfg;
  bool raisable = false;
  auto over = [&](uint64_t would, uint16_t limit, const std::string& what,
                  const std::string& field) {
    if (would <= limit) return;
    raisable = raisable || limit < MaxLimit;
    report.error(name, "not changed: it would hold " + std::to_string(would) + " " + what + ", " +
                           std::to_string(would - limit) + " more than its limit of " +
                           std::to_string(limit) + " (" + limitorigin(run, field) + ")");
  };
  over(disks, cfg.maxDisks, "disks", "maxDisks");
  over(subdirs, cfg.maxSubdirs, "subdirectories (the root included)", "maxSubdirs");
  over(files, cfg.maxFiles, "files (.ARC members and comment entries included)", "maxFiles");
  if (raisable) {
    report.error(name, raisehint(run));
    report.error(name, "or " + split);
  } else {
    report.error(name, "no catalogue holds more than " + std::to_string(MaxLimit) + "; " + split);
  }
}

// The catalogue the run adds to: read when it exists (`found` Present),
// else left empty. False when it cannot be read (the user has been told
// why, and for one beyond the limits, where they came from).
bool loadcatalogue(CommandHost& host, Report& report, Catalogue& cat, const std::string& name,
                   const CatalogueLookup& found, const RunConfig& run) {
  const Config& cfg = run.cfg;
  const NamedLoad load =
      readnamedcatalogue(host, name, found, cat, {cfg.maxDisks, cfg.maxSubdirs, cfg.maxFiles});
  switch (load.end) {
    case NamedLoadEnd::Read:
    case NamedLoadEnd::Missing:  // a new catalogue
      return true;
    case NamedLoadEnd::Unusable:
    case NamedLoadEnd::Unopened:
      report.error(name, load.why);
      return false;
    case NamedLoadEnd::Failed:
      break;
  }
  const LoadResult& r = load.load;
  for (const LoadMessage& m : r.messages) {
    std::string text = m.text;
    while (!text.empty() && text.front() == '\n') text.erase(0, 1);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    std::replace(text.begin(), text.end(), '\n', ' ');
    report.error(name, text);
  }
  if (r.end == LoadEnd::TooLarge) {
    const std::string origin =
        run.source == LimitSource::File ? "those in " + run.file : limitorigin(run, "");
    report.error(name, "the limits (" + std::to_string(cfg.maxFiles) + " files, " +
                           std::to_string(cfg.maxSubdirs) + " subdirectories, " +
                           std::to_string(cfg.maxDisks) + " disks) are " + origin + "; " +
                           raisehint(run));
  }
  return false;
}

// The configuration and the printer definition a new catalogue's folder
// gets when it has none; the summary lines of what was written. False when
// one could not be written (the user has been told why).
bool writefolderfiles(CommandHost& host, Report& report, const RunConfig& run,
                      std::vector<std::string>& lines) {
  Files& files = host.files();
  bool ok = true;
  // Neither ever replaces a file that is there.
  if (run.write && !nametaken(files, run.file)) {
    if (std::string e = writenewconfig(files, run.file, run.cfg); e.empty()) {
      lines.push_back("Wrote the configuration " + run.file + ": the defaults, with limits of " +
                      std::to_string(MaxLimit) + " files, subdirectories and disks");
    } else {
      report.error(run.file, "the configuration " + e);
      ok = false;
    }
  }
  const std::string def = printdefinitionname(host);
  if (!nametaken(files, def)) {
    if (std::string e = writenewfile(files, def, PlainPrinterDefinition); e.empty()) {
      lines.push_back("Wrote the printer definition " + def + ": a plain 80-column printer");
    } else {
      report.error(def, "the printer definition " + e);
      ok = false;
    }
  }
  return ok;
}

// The number of --partition: 1 to 9999.
std::string partitionnumber(const std::string& option, const std::string& value, unsigned& out) {
  constexpr unsigned Most = 9999;
  unsigned n = 0;
  for (char c : value) {
    if (c < '0' || c > '9' || n > Most) {
      n = 0;
      break;
    }
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (n == 0 || n > Most)
    return "option " + option + " needs a partition number (1-4 primary, 5 and up logical), not " +
           printable(value);
  out = n;
  return {};
}

}  // namespace

std::string parsescanoptions(const std::vector<std::string>& args, ScanOptions& opts) {
  bool optionsend = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsend || a.size() < 2 || a[0] != '-') {
      opts.sources.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsend = true;
      continue;
    }
    // The option's value: after "=" or in the next argument.
    std::optional<std::string> value;
    std::string option = a;
    if (a.compare(0, 2, "--") == 0) {
      if (size_t eq = a.find('='); eq != std::string::npos) {
        option = a.substr(0, eq);
        value = a.substr(eq + 1);
      }
    } else if (a.size() > 2) {
      // -cFILE, -nNAME, or flags run together (-rq).
      char first = a[1];
      if (first == 'c' || first == 'n' || first == 'p') {
        option = a.substr(0, 2);
        value = a.substr(2);
      } else {
        for (size_t k = 1; k < a.size(); ++k) {
          if (a[k] == 'r')
            opts.replace = true;
          else if (a[k] == 'q')
            opts.quiet = true;
          else if (a[k] == '0')
            opts.nulSeparated = true;
          else
            return "unknown option -" + printable(std::string(1, a[k]));
        }
        continue;
      }
    }
    const bool takes = option == "-c" || option == "--catalogue" || option == "-n" ||
                       option == "--name" || option == "--files-from" || option == "-p" ||
                       option == "--partition";
    if (takes && !value) {
      if (i + 1 >= args.size()) return "option " + option + " needs a value";
      value = args[++i];
    }
    if (!takes && value) return "option " + option + " takes no value";
    if (option == "-c" || option == "--catalogue") {
      if (value->empty()) return "option " + option + " needs a file name";
      opts.catalogue = *value;
    } else if (option == "-n" || option == "--name") {
      std::string name = labelform(*value);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      if (name.empty()) return "option " + option + " needs a volume name";
      if (name.size() > VolumeNameLength)
        return "the volume name " + printable(*value) + " is longer than 11 characters";
      opts.name = name;
    } else if (option == "-p" || option == "--partition") {
      if (std::string e = partitionnumber(option, *value, opts.partition); !e.empty()) return e;
    } else if (option == "-r" || option == "--replace") {
      opts.replace = true;
    } else if (option == "-q" || option == "--quiet") {
      opts.quiet = true;
    } else if (option == "--arc" || option == "--no-arc") {
      opts.arc = option == "--arc";
    } else if (option == "--files-from") {
      if (value->empty()) return "option --files-from needs a file name";
      opts.filesFrom = *value;
    } else if (option == "-0" || option == "--null") {
      opts.nulSeparated = true;
    } else if (option == "--split") {
      opts.split = true;
    } else {
      return "unknown option " + printable(option);
    }
  }
  if (opts.nulSeparated && !opts.filesFrom) return "-0 goes with --files-from";
  if (opts.sources.empty() && !opts.filesFrom) return "no SOURCE given";
  return {};
}

std::string scansource(CommandHost& host, const std::string& source, const DiskContents& blank,
                       SourceDisks& out, unsigned partition) {
  std::optional<std::string> path = host.files().hostpath(source);
  if (!path) return "no such drive";
  return readsource(host.media(), *path, blank, out, partition);
}

std::string backupof(Files& files, const std::string& name) {
  // A link's file is replaced where it is, so its backup is made there.
  const std::optional<std::string> linked = linkedfile(files, name);
  return backupname(linked ? *linked : name);
}

namespace {

// What a failed step of a replacement leaves to say; `unchanged` ends the
// messages of the steps after which the files are as they were.
std::string replacefailure(ReplaceStatus status, const std::string& bak,
                           const std::string& unchanged) {
  switch (status) {
    case ReplaceStatus::Done:
      return {};
    case ReplaceStatus::ReadOnly:
      return "read-only, not replaced";
    case ReplaceStatus::CannotCreate:
      return "cannot be written: no new file can be made beside it";
    case ReplaceStatus::BackupBlocked:
      return "the old " + bak + " cannot be erased" + unchanged;
    case ReplaceStatus::BackupFailed:
      return "cannot be kept as " + bak + unchanged;
    case ReplaceStatus::WriteFailed:
      return "write error (full disk?)" + unchanged;
    case ReplaceStatus::CloseFailed:
      return "error closing the new file" + unchanged;
    case ReplaceStatus::NameTaken:
    case ReplaceStatus::RenameFailed:
      return "the new file cannot take its name" + unchanged;
  }
  return "cannot be written";
}

}  // namespace

std::string writecataloguefile(Files& files, const Catalogue& cat, const std::string& name,
                               bool backup, const SourcesToWrite* sources) {
  const std::string bak = backupof(files, name);
  const std::string unchanged = "; the file is as it was";
  Replacement out(files), side(files);
  ReplaceStatus status = out.begin(
      name, backup && files.exists(name) ? std::optional<std::string>(bak) : std::nullopt);
  if (status == ReplaceStatus::Done && !writecatalogue(cat, out.stream()))
    status = ReplaceStatus::WriteFailed;
  if (status != ReplaceStatus::Done) return replacefailure(status, bak, unchanged);
  // The sources file is written whole, and both files are on the disk,
  // before either takes its name: a full disk leaves both as they were.
  if (sources) {
    const std::string what = "its sources file " + sources->name + ": ";
    const std::string both = "; neither it nor the catalogue is changed";
    ReplaceStatus s = side.begin(sources->name);
    if (s == ReplaceStatus::Done && !writesources(sources->lines, side.stream()))
      s = ReplaceStatus::WriteFailed;
    if (s == ReplaceStatus::Done && !side.stream().sync()) s = ReplaceStatus::WriteFailed;
    if (s != ReplaceStatus::Done) return what + replacefailure(s, "", both);
  }
  if (!out.stream().sync()) return replacefailure(ReplaceStatus::WriteFailed, bak, unchanged);
  status = out.finish();
  if (status != ReplaceStatus::Done) return replacefailure(status, bak, unchanged);
  if (sources) {
    const ReplaceStatus s = side.finish();
    if (s != ReplaceStatus::Done)
      return "written, but its sources file " + sources->name + ": " + replacefailure(s, "", "") +
             "; it still tells the sources of the disks as they were";
  }
  return {};
}

namespace {

/// Part k (from 1) of a split catalogue: FLOPPIES.DIR, FLOPPIES2.DIR, ...
/// (the number before the extension, or at the end of a name without one).
std::string partname(const std::string& name, size_t k) {
  if (k == 1) return name;
  const size_t separator = name.find_last_of("/\\:");
  const size_t dot = name.rfind('.');
  const bool hasext =
      dot != std::string::npos && (separator == std::string::npos || dot > separator + 1);
  const size_t at = hasext ? dot : name.size();
  return name.substr(0, at) + std::to_string(k) + name.substr(at);
}

/// The --name of the k-th disk of one source that takes it: NAME, NAME2,
/// NAME3 ..., cut to leave room for the number.
std::string numberedname(const std::string& name, size_t k) {
  if (k == 1) return name;
  const std::string n = std::to_string(k);
  return name.substr(0, VolumeNameLength - std::min(n.size(), VolumeNameLength)) + n;
}

/// The medium's own comment lines (an ImageDisk image's) as the disk's
/// comment entries, first, when the disk has none.
void addmediumcomments(CarriedTexts& carried, const DiskContents& c, uint16_t d) {
  if (c.comments.empty()) return;
  for (const FileEntry& e : carried.comments)
    if (e.parent() == 0) return;
  std::vector<FileEntry> lines;
  for (const std::string& text : c.comments) {
    FileEntry e;
    e.block.setDisk(d);
    e.comment = text;
    lines.push_back(std::move(e));
  }
  carried.comments.insert(carried.comments.begin(), lines.begin(), lines.end());
}

/// The records of a catalogue.
struct Counts {
  uint64_t disks = 0, subdirs = 0, files = 0;
};

/// The catalogue's records with disk d (past the end: a new disk) holding
/// so many.
Counts withdisk(const Tally& t, size_t d, uint64_t subdirs, uint64_t files) {
  const bool old = d < t.disks.size();
  return {old ? t.disks.size() : t.disks.size() + 1,
          t.numSubdirs - (old ? t.disks[d].subdirs : 0) + subdirs,
          t.numFiles - (old ? t.disks[d].files : 0) + files};
}

bool within(const Counts& n, const Config& cfg) {
  return n.disks <= cfg.maxDisks && n.subdirs <= cfg.maxSubdirs && n.files <= cfg.maxFiles;
}

/// One catalogue being added to: the run's only one, or a part of a split
/// run.
struct Part {
  std::string name;
  CatalogueLookup found;
  std::unique_ptr<Catalogue> cat = std::make_unique<Catalogue>();
  std::optional<Tally> tally;
  /// The most each table would have held at any point of the run.
  Counts peak;
  bool changed = false;
  uint64_t added = 0;
  Summaries summaries;
  /// Its sources file's name (none for a catalogue named .SRC), whether
  /// there is one, and the source of each of its disks.
  std::optional<std::string> sourcesName;
  bool hadSources = false;
  std::vector<std::optional<DiskSource>> sources;
};

class ScanRun {
 public:
  ScanRun(CommandHost& host, const ScanOptions& opts, Report& report)
      : host(host),
        opts(opts),
        report(report),
        first(cataloguename(host, opts.catalogue)),
        run(readrunconfig(host, report,
                          lookupcatalogue(host, first).state == CatalogueFile::Missing)),
        cfg(run.cfg),
        limits{cfg.maxDisks, cfg.maxSubdirs, cfg.maxFiles},
        members(opts.arc.value_or(run.source != LimitSource::File || cfg.extractArc != 0)),
        leftout(opts.arc ? "--no-arc" : "extractArc off in " + printable(run.file)),
        today(fatdate(host.now())) {}

  /// Scans the sources into the catalogue (its parts, when split) and
  /// writes it; the run's exit status.
  int go(const std::vector<std::string>& sources) {
    if (!openpart(1)) return 1;
    DiskContents blank(cfg.maxSubdirs, cfg.maxFiles);
    blank.listMembers = members;
    for (size_t i = 0; i < sources.size(); ++i) {
      report.progress(i, sources.size(), sources[i]);
      if (!scan(sources[i], blank)) return 1;
    }
    report.endprogress();
    return end();
  }

 private:
  // Reads one source and adds its disks; false when the run cannot go on.
  bool scan(const std::string& source, const DiskContents& blank) {
    SourceDisks got;
    if (std::string e = scansource(host, source, blank, got, opts.partition); !e.empty()) {
      report.error(source, e);
      failed = true;
      return true;
    }
    for (const std::string& note : got.notes) report.error(source, note);
    for (const std::string& e : got.errors) report.error(source, e);
    if (!got.errors.empty()) failed = true;
    size_t named = 0;
    const std::optional<std::string> path = host.files().hostpath(source);
    for (SourceDisk& d : got.disks) {
      const std::string where = d.member.empty() ? source : source + ": " + d.member;
      const DiskContents& c = d.contents;
      std::optional<DiskSource> from = path ? sourceof(host.media(), *path, d) : std::nullopt;
      for (const std::string& note : c.notes) report.error(where, note);
      if (c.leftOut) failed = true;
      if (!add(where, volumeof(d, named), c, from)) return false;
    }
    return true;
  }

  // The volume name of a disk, as stored: its label, else --name (NAME2
  // for the second disk of a source that takes it, `named` counting them),
  // else the name its source gives it, else NO NAME.
  std::string volumeof(const SourceDisk& d, size_t& named) const {
    const DiskContents& c = d.contents;
    std::string volume = c.label;
    if (volume.empty() && opts.name) volume = numberedname(*opts.name, ++named);
    if (volume.empty()) volume = volumenamefor(d.base);
    if (volume.empty()) volume = NoName;
    return diskrecordof(c, volume, 0).name;
  }

  // After the last source: the catalogue written, or the limits a run that
  // is not split would pass told; the run's exit status.
  int end() {
    if (!opts.split && !placing) {
      tellexceededlimits(
          report, part.name, run, part.peak.disks, part.peak.subdirs, part.peak.files,
          "--split goes on into " + printable(lastpart(partname(part.name, 2))) + ", " +
              printable(lastpart(partname(part.name, 3))) + " ... when the catalogue is full");
      return 1;
    }
    if (!finishpart()) return 1;
    if (!host.standardoutput().flush()) {
      report.error("standard output", "write error");
      return 1;
    }
    return failed ? 1 : 0;
  }

  // Makes part k the catalogue added to: read when it exists, else empty.
  bool openpart(size_t k) {
    part = Part();
    part.name = partname(first, k);
    number = k;
    part.found = lookupcatalogue(host, part.name);
    const std::optional<std::string> linked = linkedfile(host.files(), part.name);
    if (cfg.makeBakFiles && (isbackupname(part.name) || (linked && isbackupname(*linked)))) {
      report.error(part.name,
                   "a catalogue named .BAK would be its own backup; give it another name");
      return false;
    }
    // The tables grow with what the run brings; that those for the limits
    // would fit is still the first check.
    if (cataloguetablebytes(limits.disks, limits.subdirs, limits.files) > host.availablememory() ||
        !allocatecatalogue(*part.cat, host, 0, 1, 0)) {
      report.error(part.name, "not enough memory for the catalogue's tables");
      return false;
    }
    if (!loadcatalogue(host, report, *part.cat, part.name, part.found, run)) return false;
    if (!loadsources()) return false;
    part.tally.emplace(*part.cat);
    part.peak = {part.tally->disks.size(), part.tally->numSubdirs, part.tally->numFiles};
    return true;
  }

  // The sources of the part's disks, from its sources file. One that
  // cannot be read whole is never written over: the run stops, the
  // catalogue as it was.
  bool loadsources() {
    Files& files = host.files();
    const Catalogue& cat = *part.cat;
    part.sources.assign(cat.numDisks, std::nullopt);
    part.sourcesName = sourcesname(files, part.name);
    if (!part.sourcesName) {
      report.error(
          part.name,
          "a catalogue named .SRC keeps no sources file; the disks' sources are not recorded");
      return true;
    }
    CatalogueSources found = readcataloguesources(files, part.name);
    part.hadSources = found.state != CatalogueSources::State::None;
    const std::string refused = "; fix or remove it (the catalogue is not changed)";
    if (found.state == CatalogueSources::State::Unreadable) {
      report.error(found.name, found.why + refused);
      return false;
    }
    if (!found.file.damaged.empty()) {
      for (const SourcesFile::Damage& d : found.file.damaged)
        report.error(found.name, "line " + std::to_string(d.line) + ": " + d.why);
      report.error(found.name, "damaged" + refused);
      return false;
    }
    part.sources = matchsources(identitiesof(cat.disks, cat.numDisks), found.file.lines);
    return true;
  }

  // Writes the part when it changed, with its sources file and the files a
  // new catalogue's folder gets, and shows its summary lines; false when it
  // could not be written (the user has been told why).
  bool finishpart() {
    if (!part.changed) return true;
    const std::optional<SourcesToWrite> sources = sourcestowrite();
    if (std::string e = writecataloguefile(host.files(), *part.cat, part.name,
                                           cfg.makeBakFiles != 0, sources ? &*sources : nullptr);
        !e.empty()) {
      report.error(part.name, e);
      return false;
    }
    std::vector<std::string> lines = part.summaries.lines();
    if (opts.split)
      lines.push_back("Wrote " + printable(part.name) + ": " + std::to_string(part.added) +
                      " disk" + (part.added == 1 ? "" : "s") + " added, " +
                      std::to_string(part.cat->numDisks) + " disks and " +
                      std::to_string(part.cat->numFiles) + " files in all");
    if (part.found.state == CatalogueFile::Missing && !folderfiles) {
      folderfiles = true;
      if (!writefolderfiles(host, report, run, lines)) failed = true;
    }
    if (!opts.quiet)
      for (const std::string& line : lines) report.line(line);
    return true;
  }

  // The part's sources file as its save writes it: none for a catalogue
  // named .SRC, nor for one without sources until a disk has one.
  std::optional<SourcesToWrite> sourcestowrite() const {
    if (!part.sourcesName) return std::nullopt;
    SourcesToWrite sources;
    sources.name = *part.sourcesName;
    const Catalogue& cat = *part.cat;
    for (size_t d = 0; d < part.sources.size() && d < cat.numDisks; ++d) {
      if (!part.sources[d]) continue;
      DiskSource line = *part.sources[d];
      line.disk = static_cast<uint16_t>(d);
      line.identity = identityof(cat.disks[d]);
      sources.lines.push_back(std::move(line));
    }
    if (sources.lines.empty() && !part.hadSources) return std::nullopt;
    return sources;
  }

  // Adds the disk to the catalogue, or to the next part with room when
  // split; false when the run cannot go on (a part could not be written or
  // read).
  bool add(const std::string& where, const std::string& volume, const DiskContents& c,
           const std::optional<DiskSource>& from) {
    if (opts.split && !fitsapart(where, c)) return true;
    Placement p = placement(volume, c);
    // A full part is written, and the disk goes on into the next one.
    while (opts.split && !within(withdisk(*part.tally, p.disk, c.numSubdirs, p.files), cfg)) {
      if (!finishpart() || !openpart(number + 1)) return false;
      p = placement(volume, c);
    }
    count(where, volume, c, p);
    const DiskRecord record = diskrecordof(c, volume, today);
    if (placing) place(where, record, c, p, from);
    const std::optional<std::string> earlier = part.summaries.add(
        p.disk, where, summaryline(volume, record, c, leftout), p.target.has_value());
    if (earlier)
      report.error(where, "replaces " + shownvolume(volume) + ", catalogued from " +
                              printable(*earlier) + " earlier in this run");
    return true;
  }

  // Where a disk goes in the part: the number of the disk of the same name
  // it replaces (with --replace), else after the last; the texts it keeps
  // and the file records it takes with them.
  struct Placement {
    std::optional<size_t> same, target;
    size_t disk = 0;
    CarriedTexts carried;
    uint64_t files = 0;
  };
  Placement placement(const std::string& volume, const DiskContents& c) const {
    const Tally& tally = *part.tally;
    const Catalogue& cat = *part.cat;
    Placement p;
    p.same = tally.find(volume);
    p.target = opts.replace ? p.same : std::nullopt;
    if (p.target && *p.target < cat.numDisks)
      p.carried = carrytexts(cat, static_cast<uint16_t>(*p.target), c);
    p.disk = p.target.value_or(tally.disks.size());
    addmediumcomments(p.carried, c, static_cast<uint16_t>(p.disk));
    p.files = c.numFiles + p.carried.comments.size();
    return p;
  }

  // A split run refuses a disk that no catalogue within the limits holds.
  bool fitsapart(const std::string& where, const DiskContents& c) {
    if (c.complete() && within({1, 1 + c.numSubdirs, c.numFiles + c.comments.size()}, cfg))
      return true;
    report.error(where, "not added: " + std::to_string(c.numFiles) + " files and " +
                            std::to_string(c.numSubdirs) +
                            " subdirectories, more than a catalogue of " +
                            std::to_string(cfg.maxFiles) + " files and " +
                            std::to_string(cfg.maxSubdirs) + " subdirectories holds");
    failed = true;
    return false;
  }

  // Counts the disk's records in the part, placed or not, so that a run
  // past the limits can tell what it would have needed; the disks after
  // the first that does not fit are only counted.
  void count(const std::string& where, const std::string& volume, const DiskContents& c,
             const Placement& p) {
    if (p.same && !p.target)
      report.error(where, "duplicate volume name " + shownvolume(volume) +
                              " (--replace catalogues a disk again in its place)");
    Tally& tally = *part.tally;
    tally.set(p.disk, volume, c.numSubdirs, p.files);
    part.peak.disks = std::max<uint64_t>(part.peak.disks, tally.disks.size());
    part.peak.subdirs = std::max(part.peak.subdirs, tally.numSubdirs);
    part.peak.files = std::max(part.peak.files, tally.numFiles);
    if (placing && (!c.complete() || !within(part.peak, cfg))) placing = false;
  }

  // Puts the disk into the part's catalogue, with its source.
  void place(const std::string& where, const DiskRecord& record, const DiskContents& c,
             const Placement& p, const std::optional<DiskSource>& from) {
    placedisk(*part.cat, static_cast<uint16_t>(p.disk), record, c, p.carried, limits);
    if (p.disk >= part.sources.size()) part.sources.resize(p.disk + 1);
    part.sources[p.disk] = from;
    part.changed = true;
    ++part.added;
    if (p.carried.dropped == 1)
      report.error(
          where,
          "1 comment or category of a file or subdirectory no longer on the disk is not kept");
    else if (p.carried.dropped > 1)
      report.error(
          where, std::to_string(p.carried.dropped) +
                     " comments or categories of files and subdirectories no longer on the disk are"
                     " not kept");
  }

  CommandHost& host;
  const ScanOptions& opts;
  Report& report;
  const std::string first;
  const RunConfig run;
  const Config& cfg;
  const LoadLimits limits;
  const bool members;
  const std::string leftout;
  const uint16_t today;
  Part part;
  size_t number = 1;
  bool placing = true, failed = false, folderfiles = false;
};

// The sources --files-from names, after those of the command line; false
// when its file cannot be read or names none (the user has been told).
bool readsourcelist(CommandHost& host, Report& report, const ScanOptions& opts,
                    std::vector<std::string>& sources) {
  const std::string list = *opts.filesFrom == "-" ? "/dev/stdin" : *opts.filesFrom;
  std::unique_ptr<Stream> in = host.files().open(list, OpenMode::ReadBinary);
  if (!in) {
    report.error(*opts.filesFrom, openfailure(host, list));
    return false;
  }
  std::string text;
  char buf[65536];
  for (size_t n; (n = in->read(buf, sizeof buf)) > 0;) text.append(buf, n);
  in->close();
  const char end = opts.nulSeparated ? '\0' : '\n';
  for (size_t at = 0; at < text.size();) {
    size_t next = text.find(end, at);
    if (next == std::string::npos) next = text.size();
    std::string name = text.substr(at, next - at);
    if (!opts.nulSeparated && !name.empty() && name.back() == '\r') name.pop_back();
    if (!name.empty()) sources.push_back(std::move(name));
    at = next + 1;
  }
  if (sources.empty()) {
    report.error(*opts.filesFrom, "names no source");
    return false;
  }
  return true;
}

}  // namespace

int runscan(CommandHost& host, const ScanOptions& opts) {
  Report report(host, opts.quiet);
  std::vector<std::string> sources = opts.sources;
  if (opts.filesFrom && !readsourcelist(host, report, opts, sources)) return 1;
  return ScanRun(host, opts, report).go(sources);
}

int scanmain(CommandHost& host, const std::vector<std::string>& args) {
  ScanOptions opts;
  if (std::string e = parsescanoptions(args, opts); !e.empty()) {
    tellusageerror(host, Program, e);
    return 2;
  }
  return runscan(host, opts);
}

}  // namespace dlr
