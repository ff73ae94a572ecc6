/*
 * Turns a command line into a search of one or more catalogues and gives back an exit status. The
 * words are first read into a FindArgs, which carries either the request or the first error, and
 * runfind then works through it: configuration, catalogue names, a load and query of each
 * catalogue, output, and last the extraction. The results point into catalogues and source tables
 * that the Finder owns, so the Finder must outlive them. A catalogue that fails to load is told
 * and passed over, but it still turns the final status into ErrorStatus.
 */
#include "dlrfind/find.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "common/catalogue/cataloguename.h"
#include "common/catalogue/loader.h"
#include "common/catalogue/sources.h"
#include "common/config/config.h"
#include "common/config/configfile.h"
#include "common/platform/errorlines.h"
#include "common/platform/media.h"
#include "common/util/cp437.h"
#include "common/util/hex.h"
#include "dlrfind/extract.h"

namespace dlr {

namespace {

constexpr std::string_view Program = "dlrfind";

/// Each line of the text on standard error as "dlrfind: LINE".
void tell(CommandHost& host, std::string_view text) { tellerror(host, Program, text); }

// The options that take a value.
enum class ValueOption { Catalogue, Disk, Comment, Category, Extract };

// Names are compared whole, so a shortened one such as "--cat" gives nullopt, which option()
// reports as an unknown option.
std::optional<ValueOption> valueoption(std::string_view name) {
  if (name == "-c") return ValueOption::Catalogue;
  if (name == "--extract") return ValueOption::Extract;
  if (name == "--disk") return ValueOption::Disk;
  if (name == "--comment") return ValueOption::Comment;
  if (name == "--category") return ValueOption::Category;
  return std::nullopt;
}

// A command-line word in a message, its control characters written as
// C escapes ("\t") rather than shown as glyphs, since the reason names them.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        // The cast matters where char is signed: a code page 437 or UTF-8 byte from 0x80 up would
        // be negative, hence below 0x20, and be escaped instead of copied.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          out += "\\x";
          appendhex(out, static_cast<unsigned char>(c));
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// Reads the words once, left to right, into `out`. The handlers return true to go on and false
// when `out` is final, and a handler may take a further word by moving `next` on.
class ArgReader {
 public:
  explicit ArgReader(const std::vector<std::string>& args) : args(args) {}
  FindArgs read();

 private:
  /// Handles an option word; false once the result is final (an error or
  /// an information word).
  bool option(const std::string& word);
  // Stores one option's value. Leaving the switch by break means the option was already given;
  // every other path returns from inside it.
  bool value(ValueOption which, std::string_view name, std::string_view text);
  bool pattern(std::string_view text);
  // Gives back false so that a handler can set the error and stop the reading in one return
  // statement.
  bool fail(std::string text) {
    out.error = std::move(text);
    return false;
  }

  // A reference, not a copy: the caller's vector has to live until read() returns.
  const std::vector<std::string>& args;
  size_t next = 0;
  // Empty until --csv or --json is met, which tells "not given" from Text. So --csv twice is
  // accepted, while --csv with --json is an error.
  std::optional<Format> format;
  FindArgs out;
};

// The result is moved out of the reader, so this can be called only once for each ArgReader.
FindArgs ArgReader::read() {
  bool optionsEnded = false;
  while (next < args.size()) {
    const std::string& word = args[next++];
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
      continue;
    }
    // A lone "-" is taken as a pattern, and after "--" so is a word such as "-X".
    bool isoption = !optionsEnded && word.size() > 1 && word[0] == '-';
    if (!(isoption ? option(word) : pattern(word))) return std::move(out);
  }
  out.format = format.value_or(Format::Text);
  // Checked only after the last word, so that --force may come before --extract. The false from
  // fail() isn't needed here, as the result is returned either way.
  if (out.force && !out.extract) fail("--force goes with --extract");
  return std::move(out);
}

bool ArgReader::option(const std::string& word) {
  if (word == "-h" || word == "--help") {
    out.info = InfoWord::Help;
    return false;
  }
  if (word == "--version") {
    out.info = InfoWord::Version;
    return false;
  }
  if (word == "--arc") {
    out.query.arcOnly = true;
    return true;
  }
  if (word == "--source" || word == "--force") {
    (word == "--source" ? out.source : out.force) = true;
    return true;
  }
  if (word == "--csv" || word == "--json") {
    Format f = word == "--csv" ? Format::Csv : Format::Json;
    if (format && *format != f) return fail("--csv and --json cannot be given together");
    format = f;
    return true;
  }
  // "-cNAME", "--disk=PATTERN", or the value in the next word.
  std::string_view name = word, text;
  // Tells an empty value from no value: "--disk=" is attached with an empty text, while "--disk"
  // alone goes on to take the next word.
  bool attached = false;
  // The short form is tried before any "=" is looked for, so "-cA=B" gives the name "-c" and the
  // value "A=B".
  if (word.compare(0, 2, "--") != 0 && word.size() > 2) {
    name = std::string_view(word).substr(0, 2);
    text = std::string_view(word).substr(2);
    attached = true;
  } else if (size_t eq = word.find('='); eq != std::string::npos) {
    // Split at the first "=", so the value may itself hold one: "--comment=A=B" gives "A=B".
    name = std::string_view(word).substr(0, eq);
    text = std::string_view(word).substr(eq + 1);
    attached = true;
  }
  std::optional<ValueOption> which = valueoption(name);
  // The whole word is shown, not the part cut off as its name. A flag with a value, such as
  // "--csv=X", ends here too.
  if (!which) return fail("unknown option " + word);
  if (!attached) {
    if (next >= args.size()) return fail(std::string(name) + " needs a value");
    // The next word is taken whatever it looks like: in "--disk --csv" the value is "--csv", and
    // no format is set.
    text = args[next++];
  }
  return value(*which, name, text);
}

bool ArgReader::value(ValueOption which, std::string_view name, std::string_view text) {
  std::string why;
  switch (which) {
    case ValueOption::Catalogue:
      if (text.empty()) return fail("-c needs a catalogue name");
      out.catalogues.emplace_back(text);
      return true;
    case ValueOption::Extract:
      // A repeat is tested before the value is looked at, so a second --extract is told as given
      // twice even when its value is empty.
      if (out.extract) break;
      if (text.empty()) return fail("--extract needs a folder");
      out.extract = std::string(text);
      return true;
    case ValueOption::Disk:
      if (out.query.disk) break;
      out.query.disk = volumepattern(text, &why);
      if (!out.query.disk) return fail("bad disk pattern " + quoted(text) + ": " + why);
      return true;
    case ValueOption::Comment:
    case ValueOption::Category: {
      // A reference to the query's own field, so that both options share the repeat test, the
      // conversion and the message.
      std::optional<std::string>& field =
          which == ValueOption::Comment ? out.query.comment : out.query.category;
      if (field) break;
      field = containedtext(text, &why);
      if (!field) return fail("bad " + std::string(name) + " text " + quoted(text) + ": " + why);
      return true;
    }
  }
  return fail(std::string(name) + " given twice");
}

bool ArgReader::pattern(std::string_view text) {
  std::string why;
  std::optional<SpecEntry> spec = namepattern(text, &why);
  if (!spec) return fail("bad pattern " + quoted(text) + ": " + why);
  out.query.names.push_back(std::move(*spec));
  return true;
}

// The configuration, when one is found, gives the date style and the
// limits of the catalogue tables; without one the defaults hold. Returns
// where the limits came from, for the messages that name them.
std::string readconfiguration(CommandHost& host, Config& cfg) {
  const std::string name = configfilename(host, std::nullopt);
  // Damaged and NoMemory leave the switch for the shared lines below it. A missing file isn't told
  // here, only named in the returned text.
  switch (readconfigordefaults(host.files(), name, cfg, host.availablememory())) {
    case ConfigRead::Complete:
      return "those of " + name;
    case ConfigRead::NotFound:
      return "the defaults; no configuration file " + name;
    case ConfigRead::Damaged:
      tell(host, "Error reading configuration file " + name);
      tell(host, "possibly created by a previous version of DISKLORE?");
      break;
    case ConfigRead::NoMemory:
      tell(host, "Out of memory in getconf");
      break;
  }
  tell(host, "using the default configuration");
  return "the defaults; " + name + " cannot be read";
}

// Loads the named catalogue as the interactive programs do, its tables
// sized to it; false when it could not be, the reason told (with where
// the limits came from when it is too large for them).
bool loadcatalogue(CommandHost& host, const Config& cfg, const std::string& limits,
                   const std::string& name, Catalogue& cat) {
  // The limits go in the order disks, subdirectories, files, unlike the order in which the message
  // below lists them.
  const NamedLoad load = readnamedcatalogue(host, name, lookupcatalogue(host, name), cat,
                                            {cfg.maxDisks, cfg.maxSubdirs, cfg.maxFiles});
  switch (load.end) {
    case NamedLoadEnd::Read:
      // Everything was read: the query goes on.
      if (!load.closed) tell(host, "\nError closing file");
      return true;
    case NamedLoadEnd::Missing:
      tell(host, "File " + name + " not found");
      return false;
    case NamedLoadEnd::Unusable:
    case NamedLoadEnd::Unopened:
      tell(host, "File " + name + ": " + load.why);
      return false;
    case NamedLoadEnd::Failed:
      // A load that was begun and failed has its own messages, told after the switch; the other
      // failures carry a single reason in load.why.
      break;
  }
  for (const LoadMessage& m : load.load.messages) tell(host, m.text);
  if (load.load.end == LoadEnd::TooLarge)
    tell(host, "The limits (" + std::to_string(cfg.maxFiles) + " files, " +
                   std::to_string(cfg.maxSubdirs) + " subdirectories, " +
                   std::to_string(cfg.maxDisks) + " disks) are " + limits +
                   "; raise them with DLRLIST's O command and save the configuration.");
  return false;
}

// The source of each disk of the catalogue `name`, from its sources file;
// what of that file cannot be read is told, and its disks have none.
DiskSources loadsources(CommandHost& host, const std::string& name, const Catalogue& cat) {
  CatalogueSources found = readcataloguesources(host.files(), name);
  switch (found.state) {
    case CatalogueSources::State::None:
      break;
    case CatalogueSources::State::Unreadable:
      tell(host, found.name + ": " + found.why + "; the disks' sources are not known");
      break;
    case CatalogueSources::State::Read:
      for (const SourcesFile::Damage& d : found.file.damaged)
        tell(host, found.name + ", line " + std::to_string(d.line) + ": " + d.why + "; left out");
      break;
  }
  // Reached in every state, so that the caller gets a table for this catalogue even when there is
  // no sources file.
  return matchsources(identitiesof(cat.disks, cat.numDisks), found.file.lines);
}

// A file name against a pattern of * (any characters) and ? (one), case
// ignored.
bool globmatch(std::string_view pattern, std::string_view name) {
  auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  auto same = [&](char a, char b) { return lower(a) == lower(b); };
  // `star` is the place of the last * met in the pattern, and `resume` the place in the name where
  // the text after that * is being tried.
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    // The * is tested before the plain comparison, so that a * in the name itself can't use up the
    // pattern's wildcard as an ordinary character.
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // On a mismatch the last * takes one more character and the rest is tried again. With
      // "A*B.DIR" and "ABXB.DIR", B first matches at index 1, "." fails against X, and the retries
      // move on to the B at index 3. Earlier stars need no retry, since their shortest match
      // leaves the most name for what follows.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // A pattern with anything but stars left over needed more characters than the name has.
  return p == pattern.size();
}

// Name order: case ignored, a run of digits by its value.
bool namebefore(const std::string& a, const std::string& b) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      size_t ei = i, ej = j;
      while (ei < a.size() && digit(a[ei])) ++ei;
      while (ej < b.size() && digit(b[ej])) ++ej;
      std::string_view x = std::string_view(a).substr(i, ei - i),
                       y = std::string_view(b).substr(j, ej - j);
      while (x.size() > 1 && x[0] == '0') x.remove_prefix(1);
      while (y.size() > 1 && y[0] == '0') y.remove_prefix(1);
      // With leading zeros gone, the longer run is the larger number, and runs of equal length
      // compare as text. No run is converted, so none can overflow. FLOPPIES2.DIR comes before
      // FLOPPIES10.DIR because "2" has one digit and "10" two.
      if (x.size() != y.size()) return x.size() < y.size();
      if (x != y) return x < y;
      i = ei;
      j = ej;
      continue;
    }
    const int ca = std::tolower(static_cast<unsigned char>(a[i])),
              cb = std::tolower(static_cast<unsigned char>(b[j]));
    if (ca != cb) return ca < cb;
    ++i;
    ++j;
  }
  // At least one name is used up here, so the one with nothing left, the prefix, comes first.
  if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
  // Names equal up to case or leading zeros, such as "A01" and "A1", still get a fixed order from
  // their bytes.
  return a < b;
}

// The files of a folder that a pattern's last part matches, in name order.
std::vector<std::string> expandpattern(CommandHost& host, const std::string& pattern,
                                       std::string* error) {
  const std::optional<std::string> path = host.files().hostpath(pattern);
  if (!path) {
    *error = "File " + pattern + ": no such drive";
    return {};
  }
  const size_t slash = path->rfind('/');
  // The slash is kept, so that a matched name can be appended directly and the root folder stays
  // "/".
  const std::string dir = slash == std::string::npos ? "." : path->substr(0, slash + 1);
  const std::string last = slash == std::string::npos ? *path : path->substr(slash + 1);
  std::vector<MediaName> names;
  std::string why;
  if (!host.media().list(dir, names, &why)) {
    *error = "File " + pattern + ": " + why;
    return {};
  }
  std::vector<std::string> matched;
  for (const MediaName& m : names)
    if (m.entry.kind != MediaKind::Directory && globmatch(last, m.name)) matched.push_back(m.name);
  if (matched.empty()) {
    *error = "No catalogue matches " + pattern;
    return {};
  }
  std::sort(matched.begin(), matched.end(), namebefore);
  // The folder is put back only after sorting, so that the order depends on the file names alone.
  // A pattern without a folder gives bare names.
  for (std::string& m : matched) m = slash == std::string::npos ? m : dir + m;
  return matched;
}

// --extract: the files found copied out of their sources into the folder
// `dir` (a DOS-style name, as -c takes); false when one could not be.
bool extractfiles(CommandHost& host, const std::vector<FoundEntries>& found, const std::string& dir,
                  bool force) {
  const std::optional<std::string> path = host.files().hostpath(dir);
  std::string why = "no such drive";
  // Without a path no folder is asked for, and `why` keeps its first text, "no such drive".
  std::unique_ptr<ExtractFolder> folder = path ? host.extractfolder(*path, &why) : nullptr;
  if (!folder) {
    tell(host, dir + ": " + why + "; nothing is extracted");
    return false;
  }
  // The path has a value here, since without one the folder would be null and the function would
  // have returned.
  std::string shown = *path;
  while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  const ExtractTally tally = extractfound(host.media(), found, *folder, shown, force,
                                          [&](std::string_view text) { tell(host, text); });
  return tally.missed == 0;
}

}  // namespace

std::vector<std::string> findcatalogues(CommandHost& host, const std::vector<std::string>& given,
                                        std::string* error) {
  // The default name is returned without a check that the file exists; a missing one is told when
  // it is loaded.
  if (given.empty()) return {cataloguename(host, std::nullopt)};
  std::vector<std::string> names;
  for (const std::string& g : given) {
    // Any of the three separators ends the folder part. Only what follows is searched for
    // wildcards, so a * in a folder name does not make a pattern.
    const size_t separator = g.find_last_of("/\\:");
    const std::string_view last = separator == std::string::npos
                                      ? std::string_view(g)
                                      : std::string_view(g).substr(separator + 1);
    std::vector<std::string> these;
    if (last.find_first_of("*?") == std::string_view::npos) {
      these.push_back(cataloguename(host, g));
    } else {
      these = expandpattern(host, g, error);
      // One pattern that fails gives up the whole list, including names already collected, and
      // `error` holds its reason.
      if (these.empty()) return {};
    }
    // Names are compared as text, exactly, and the first place of a repeated name is the one kept.
    for (std::string& n : these)
      if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(std::move(n));
  }
  return names;
}

FindArgs parsefindargs(const std::vector<std::string>& args) { return ArgReader(args).read(); }

// Does not look at args.info, so an information word has to be answered before this is called.
int runfind(Finder& finder, const FindArgs& args) {
  CommandHost& host = finder.host;
  if (args.error) {
    tellusageerror(host, Program, *args.error);
    return ErrorStatus;
  }
  const std::string limits = readconfiguration(host, finder.cfg);
  std::string why;
  const std::vector<std::string> names = findcatalogues(host, args.catalogues, &why);
  if (names.empty()) {
    tell(host, why);
    return ErrorStatus;
  }
  std::vector<FoundEntries> found;
  bool failed = false, any = false;
  for (const std::string& name : names) {
    // Held by pointer so that its address stays the same when finder.cats grows; the entries in
    // `found` keep that address.
    auto cat = std::make_unique<Catalogue>();
    if (!loadcatalogue(host, finder.cfg, limits, name, *cat)) {
      failed = true;
      continue;
    }
    std::vector<uint16_t> entries = runquery(*cat, args.query);
    any = any || !entries.empty();
    std::string shown;
    appendterminaltext(shown, name);
    const DiskSources* sources = nullptr;
    // The sources file is read only when an option needs it; otherwise the pointer stays null.
    if (args.source || args.extract) {
      finder.sources.push_back(std::make_unique<DiskSources>(loadsources(host, name, *cat)));
      sources = finder.sources.back().get();
    }
    // Must come before the move into finder.cats, which leaves `cat` empty.
    found.push_back({cat.get(), std::move(entries), std::move(shown), sources});
    finder.cats.push_back(std::move(cat));
  }
  // Nothing to show when no catalogue could be read.
  if (found.empty()) return ErrorStatus;
  OutputForm form = args.format == Format::Csv    ? OutputForm::Csv
                    : args.format == Format::Json ? OutputForm::Json
                    : host.outputisterminal()     ? OutputForm::Columns
                                                  : OutputForm::Tabs;
  Stream& out = host.standardoutput();
  // Goes by the catalogues asked for, not those loaded: of two with one unreadable, the other's
  // entries are still named by their catalogue.
  bool written = emitentries(found, finder.cfg, form, names.size() > 1, out, args.source);
  // The flush comes first in the test so that it runs even after a failed write. An output error
  // ends the run before anything is extracted.
  if (!out.flush() || !written) {
    tell(host, "Output error (full disk?)");
    return ErrorStatus;
  }
  // Skipped when nothing was found, so that no extract folder is made for an empty result.
  if (args.extract && any && !extractfiles(host, found, *args.extract, args.force)) failed = true;
  // An error outranks a find: with one catalogue missing and a match in another, the match is
  // printed and the status is still 2.
  if (failed) return ErrorStatus;
  return any ? FoundStatus : NothingFoundStatus;
}

}  // namespace dlr
