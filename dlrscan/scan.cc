#include "dlrscan/scan.h"

#include <algorithm>
#include <memory>

#include "common/catalogue/cataloguename.h"
#include "common/catalogue/loader.h"
#include "common/config/config.h"
#include "common/config/configfile.h"
#include "common/console/completion.h"
#include "common/platform/cp437.h"
#include "common/platform/errorlines.h"
#include "common/platform/media.h"
#include "dlrscan/append.h"
#include "dlrscan/fat.h"
#include "dlrscan/folder.h"
#include "dlrscan/setup.h"
#include "dlrscan/shortnames.h"

namespace dlr {

namespace {

constexpr std::string_view Program = "dlrscan";
constexpr std::string_view NoName = "NO NAME";
constexpr int ProgressWidth = 79;
constexpr int ProgressEveryMs = 100;

// A host name as it may be shown: control bytes as "?".
std::string printable(std::string_view s) {
  std::string out(s);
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
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}
size_t characterstart(std::string_view s, size_t n) {
  size_t at = 0;
  for (; at < s.size(); ++at)
    if ((s[at] & 0xC0) != 0x80 && n-- == 0) break;
  return at;
}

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
    endprogress();
    tellerror(host, Program, printable(name) + ": " + std::string(reason));
  }

  /// The progress line for source i of n, at most every tenth of a second.
  void progress(size_t i, size_t n, std::string_view source) {
    if (!showprogress || n < 2) return;
    const int64_t now = msofday(host.now());
    if (shown && std::abs(now - last) < ProgressEveryMs) return;
    last = now;
    std::string text = "Scanning " + std::to_string(i + 1) + " of " + std::to_string(n) + ": ";
    std::string name;
    appendterminaltext(name, printable(source));
    const size_t room = text.size() < ProgressWidth ? ProgressWidth - text.size() : 0;
    // The end of a long name tells more than its start; it is cut between
    // characters, never inside one.
    if (size_t chars = charactercount(name); chars > room)
      name = "..." + name.substr(characterstart(name, chars - (room > 3 ? room - 3 : 0)));
    host.standardoutput().puttext("\r" + text + name + "\x1b[K");
    host.standardoutput().flush();
    shown = true;
  }

  void endprogress() {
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

// `leftout` says why members were left out, for a disk that had some.
std::string summaryline(std::string_view volume, const DiskRecord& r, const DiskContents& c, bool replaced,
                        std::string_view leftout) {
  std::string name = shownvolume(volume);
  // Eleven columns, whatever the glyphs' byte lengths.
  size_t columns = 0;
  for (unsigned char ch : name) columns += (ch & 0xC0) != 0x80;
  name.append(columns < 11 ? 11 - columns : 0, ' ');
  std::string s = name + "  total " + std::to_string(r.block.totalBytes()) + "  free " +
                  std::to_string(r.block.freeBytes()) + "  files " + std::to_string(r.block.fileCount()) +
                  "  subdirectories " + std::to_string(r.block.subdirCount()) + "  ARC members " +
                  std::to_string(c.numMembers);
  if (c.membersLeftOut)
    s += " (" + std::to_string(c.membersLeftOut) + " left out: " + std::string(leftout) + ")";
  if (replaced) s += "  (replaced)";
  return s;
}

// The last component of a host path.
std::string lastpart(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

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
  const uint64_t memory = host.availablememory();
  setdefaultlimits(run.cfg, memory);
  run.file = configfilename(host, std::nullopt);
  switch (readconfigfile(host.files(), run.file, run.cfg, memory)) {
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
  run.cfg = Config();
  setdefaultlimits(run.cfg, memory);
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
    how += "; or scan into a new catalogue, whose configuration DLRSCAN writes with limits of " + most;
  return how;
}

// Tells each limit the run would pass, where it came from, and how to raise
// it.
void tellexceededlimits(Report& report, const std::string& name, const RunConfig& run, uint64_t disks,
                        uint64_t subdirs, uint64_t files) {
  const Config& cfg = run.cfg;
  bool raisable = false;
  auto over = [&](uint64_t would, uint16_t limit, const std::string& what, const std::string& field) {
    if (would <= limit) return;
    raisable = raisable || limit < MaxLimit;
    report.error(name, "not changed: it would hold " + std::to_string(would) + " " + what + ", " +
                           std::to_string(would - limit) + " more than its limit of " + std::to_string(limit) +
                           " (" + limitorigin(run, field) + ")");
  };
  over(disks, cfg.maxDisks, "disks", "maxDisks");
  over(subdirs, cfg.maxSubdirs, "subdirectories (the root included)", "maxSubdirs");
  over(files, cfg.maxFiles, "files (.ARC members and comment entries included)", "maxFiles");
  if (raisable)
    report.error(name, raisehint(run));
  else
    report.error(name, "no catalogue holds more than " + std::to_string(MaxLimit) +
                           "; catalogue the other disks into another (-c)");
}

// The catalogue the run adds to: read when it exists (`found` Present),
// else left empty. False when it cannot be read (the user has been told
// why, and for one beyond the limits, where they came from).
bool loadcatalogue(CommandHost& host, Report& report, Catalogue& cat, const std::string& name,
                   const CatalogueLookup& found, const RunConfig& run) {
  if (found.state == CatalogueFile::Missing) return true;  // a new catalogue
  if (found.state == CatalogueFile::Unusable) {
    report.error(name, found.why);
    return false;
  }
  std::unique_ptr<Stream> in = host.files().open(name, OpenMode::ReadBinary);
  if (!in) {
    report.error(name, openfailure(host, name));
    return false;
  }
  LoadResult r = readcatalogue(cat, *in, name, host.availablememory());
  in->close();
  if (r.end == LoadEnd::Done) return true;
  for (const LoadMessage& m : r.messages) {
    std::string text = m.text;
    while (!text.empty() && text.front() == '\n') text.erase(0, 1);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    std::replace(text.begin(), text.end(), '\n', ' ');
    report.error(name, text);
  }
  if (r.end == LoadEnd::TooLarge) {
    const Config& cfg = run.cfg;
    const std::string origin = run.source == LimitSource::File ? "those in " + run.file : limitorigin(run, "");
    report.error(name, "the limits (" + std::to_string(cfg.maxFiles) + " files, " +
                           std::to_string(cfg.maxSubdirs) + " subdirectories, " + std::to_string(cfg.maxDisks) +
                           " disks) are " + origin + "; " + raisehint(run));
  }
  return false;
}

// The configuration and the printer definition a new catalogue's folder
// gets when it has none; the summary lines of what was written. False when
// one could not be written (the user has been told why).
bool writefolderfiles(CommandHost& host, Report& report, const RunConfig& run, std::vector<std::string>& lines) {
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
      if (first == 'c' || first == 'n') {
        option = a.substr(0, 2);
        value = a.substr(2);
      } else {
        for (size_t k = 1; k < a.size(); ++k) {
          if (a[k] == 'r') opts.replace = true;
          else if (a[k] == 'q') opts.quiet = true;
          else return "unknown option -" + printable(std::string(1, a[k]));
        }
        continue;
      }
    }
    const bool takes = option == "-c" || option == "--catalogue" || option == "-n" || option == "--name";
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
    } else if (option == "-r" || option == "--replace") {
      opts.replace = true;
    } else if (option == "-q" || option == "--quiet") {
      opts.quiet = true;
    } else if (option == "--arc" || option == "--no-arc") {
      opts.arc = option == "--arc";
    } else {
      return "unknown option " + printable(option);
    }
  }
  if (opts.sources.empty()) return "no SOURCE given";
  return {};
}

std::string scansource(CommandHost& host, const std::string& source, DiskContents& out, std::string& base) {
  std::optional<std::string> path = host.files().hostpath(source);
  if (!path) return "no such drive";
  std::string error;
  Media& media = host.media();
  MediaEntry e = media.stat(*path, &error);
  switch (e.kind) {
    case MediaKind::Missing:
      return error.empty() ? "No such file or directory" : error;
    case MediaKind::Directory:
      base = lastpart(media.canonical(*path));
      return readfolder(media, *path, out);
    case MediaKind::File:
    case MediaKind::BlockDevice: {
      base = lastpart(*path);
      // An image's extension (.IMG, .IMA) is no part of the disk's name.
      if (size_t dot = base.rfind('.'); e.kind == MediaKind::File && dot != std::string::npos && dot > 0)
        base.erase(dot);
      std::unique_ptr<ImageBytes> image = media.openimage(*path, &error);
      if (!image) return error;
      return readfatimage(*image, out);
    }
    case MediaKind::Other:
      break;
  }
  return "not a disk image, a block device or a folder";
}

std::string backupof(Files& files, const std::string& name) {
  // A link's file is replaced where it is, so its backup is made there.
  const std::optional<std::string> linked = linkedfile(files, name);
  return backupname(linked ? *linked : name);
}

std::string writecataloguefile(Files& files, const Catalogue& cat, const std::string& name, bool backup) {
  const std::string bak = backupof(files, name);
  Replacement out(files);
  ReplaceStatus status = out.begin(name, backup && files.exists(name) ? std::optional<std::string>(bak) : std::nullopt);
  if (status == ReplaceStatus::Done) {
    if (writecatalogue(cat, out.stream())) {
      status = out.finish();
    } else {
      out.abandon();
      status = ReplaceStatus::WriteFailed;
    }
  }
  const std::string unchanged = "; the file is as it was";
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
    case ReplaceStatus::RenameFailed:
      return "the new file cannot take its name" + unchanged;
  }
  return "cannot be written";
}

int runscan(CommandHost& host, const ScanOptions& opts) {
  Report report(host, opts.quiet);
  Files& files = host.files();

  const std::string name = cataloguename(host, opts.catalogue);
  const CatalogueLookup found = lookupcatalogue(host, name);
  const RunConfig run = readrunconfig(host, report, found.state == CatalogueFile::Missing);
  const Config& cfg = run.cfg;
  // The switch holds only when the file was read: its default, off, is the
  // dialog's, and a scan without a configuration lists the members.
  const bool members = opts.arc.value_or(run.source != LimitSource::File || cfg.extractArc != 0);
  const std::string leftout = opts.arc ? "--no-arc" : "extractArc off in " + printable(run.file);

  const std::optional<std::string> linked = linkedfile(files, name);
  if (cfg.makeBakFiles && (isbackupname(name) || (linked && isbackupname(*linked)))) {
    report.error(name, "a catalogue named .BAK would be its own backup; give it another name");
    return 1;
  }
  Catalogue cat;
  if (!allocatecatalogue(cat, host, cfg.maxDisks, cfg.maxSubdirs, cfg.maxFiles)) {
    report.error(name, "not enough memory for the catalogue's tables");
    return 1;
  }
  if (!loadcatalogue(host, report, cat, name, found, run)) return 1;

  const uint16_t today = fatdate(host.now());
  Tally tally(cat);
  // The most each table would have held at any point of the run.
  uint64_t peakDisks = tally.disks.size(), peakSubdirs = tally.numSubdirs, peakFiles = tally.numFiles;
  bool placing = true, failed = false, changed = false;
  std::vector<std::string> summaries;
  for (size_t i = 0; i < opts.sources.size(); ++i) {
    const std::string& source = opts.sources[i];
    report.progress(i, opts.sources.size(), source);
    DiskContents c(cfg.maxSubdirs, cfg.maxFiles);
    c.listMembers = members;
    std::string base;
    if (std::string e = scansource(host, source, c, base); !e.empty()) {
      report.error(source, e);
      failed = true;
      continue;
    }
    for (const std::string& note : c.notes) report.error(source, note);

    std::string volume = c.label;
    if (volume.empty()) volume = opts.name.value_or(volumenamefor(base));
    if (volume.empty()) volume = NoName;
    volume = diskrecordof(c, volume, 0).name;

    std::optional<size_t> target = tally.find(volume);
    if (target && !opts.replace) {
      report.error(source, "duplicate volume name " + shownvolume(volume) +
                               " (--replace catalogues a disk again in its place)");
      target.reset();
    }
    CarriedTexts carried;
    if (target && *target < cat.numDisks) carried = carrytexts(cat, static_cast<uint16_t>(*target), c);
    const size_t d = target.value_or(tally.disks.size());
    tally.set(d, volume, c.numSubdirs, c.numFiles + carried.comments.size());
    peakDisks = std::max<uint64_t>(peakDisks, tally.disks.size());
    peakSubdirs = std::max(peakSubdirs, tally.numSubdirs);
    peakFiles = std::max(peakFiles, tally.numFiles);
    if (placing && (!c.complete() || peakDisks > cfg.maxDisks || peakSubdirs > cfg.maxSubdirs ||
                    peakFiles > cfg.maxFiles))
      placing = false;

    const DiskRecord record = diskrecordof(c, volume, today);
    if (placing) {
      placedisk(cat, static_cast<uint16_t>(d), record, c, carried);
      changed = true;
      if (carried.dropped == 1)
        report.error(source, "1 comment or category of a file or subdirectory no longer on the disk is not kept");
      else if (carried.dropped > 1)
        report.error(source, std::to_string(carried.dropped) +
                                 " comments or categories of files and subdirectories no longer on the disk are"
                                 " not kept");
    }
    if (placing) summaries.push_back(summaryline(volume, record, c, target.has_value(), leftout));
  }
  report.endprogress();

  if (!placing) {
    tellexceededlimits(report, name, run, peakDisks, peakSubdirs, peakFiles);
    return 1;
  }
  if (changed) {
    if (std::string e = writecataloguefile(files, cat, name, cfg.makeBakFiles != 0); !e.empty()) {
      report.error(name, e);
      return 1;
    }
    if (found.state == CatalogueFile::Missing && !writefolderfiles(host, report, run, summaries)) failed = true;
    if (!opts.quiet)
      for (const std::string& s : summaries) report.line(s);
  }
  if (!host.standardoutput().flush()) {
    report.error("standard output", "write error");
    return 1;
  }
  return failed ? 1 : 0;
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
