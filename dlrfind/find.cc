#include "dlrfind/find.h"

#include <memory>

#include "common/catalogue/cataloguename.h"
#include "common/catalogue/loader.h"
#include "common/config/config.h"
#include "common/config/configfile.h"
#include "common/platform/errorlines.h"

namespace dlr {

namespace {

constexpr std::string_view Program = "dlrfind";

/// Each line of the text on standard error as "dlrfind: LINE".
void tell(CommandHost& host, std::string_view text) { tellerror(host, Program, text); }

// The options that take a value.
enum class ValueOption { Catalogue, Disk, Comment, Category };

std::optional<ValueOption> valueoption(std::string_view name) {
  if (name == "-c") return ValueOption::Catalogue;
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
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          constexpr char hex[] = "0123456789abcdef";
          const auto b = static_cast<unsigned char>(c);
          out += std::string("\\x") + hex[b >> 4] + hex[b & 15];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

class ArgReader {
 public:
  explicit ArgReader(const std::vector<std::string>& args) : args(args) {}
  FindArgs read();

 private:
  /// Handles an option word; false once the result is final (an error or
  /// an information word).
  bool option(const std::string& word);
  bool value(ValueOption which, std::string_view name, std::string_view text);
  bool pattern(std::string_view text);
  bool fail(std::string text) {
    out.error = std::move(text);
    return false;
  }

  const std::vector<std::string>& args;
  size_t next = 0;
  std::optional<Format> format;
  FindArgs out;
};

FindArgs ArgReader::read() {
  bool optionsEnded = false;
  while (next < args.size()) {
    const std::string& word = args[next++];
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
      continue;
    }
    bool isoption = !optionsEnded && word.size() > 1 && word[0] == '-';
    if (!(isoption ? option(word) : pattern(word))) return std::move(out);
  }
  out.format = format.value_or(Format::Text);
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
  if (word == "--csv" || word == "--json") {
    Format f = word == "--csv" ? Format::Csv : Format::Json;
    if (format && *format != f) return fail("--csv and --json cannot be given together");
    format = f;
    return true;
  }
  // "-cNAME", "--disk=PATTERN", or the value in the next word.
  std::string_view name = word, text;
  bool attached = false;
  if (word.compare(0, 2, "--") != 0 && word.size() > 2) {
    name = std::string_view(word).substr(0, 2);
    text = std::string_view(word).substr(2);
    attached = true;
  } else if (size_t eq = word.find('='); eq != std::string::npos) {
    name = std::string_view(word).substr(0, eq);
    text = std::string_view(word).substr(eq + 1);
    attached = true;
  }
  std::optional<ValueOption> which = valueoption(name);
  if (!which) return fail("unknown option " + word);
  if (!attached) {
    if (next >= args.size()) return fail(std::string(name) + " needs a value");
    text = args[next++];
  }
  return value(*which, name, text);
}

bool ArgReader::value(ValueOption which, std::string_view name, std::string_view text) {
  std::string why;
  switch (which) {
    case ValueOption::Catalogue:
      if (out.catalogue) break;
      if (text.empty()) return fail("-c needs a catalogue name");
      out.catalogue = std::string(text);
      return true;
    case ValueOption::Disk:
      if (out.query.disk) break;
      out.query.disk = volumepattern(text, &why);
      if (!out.query.disk) return fail("bad disk pattern " + quoted(text) + ": " + why);
      return true;
    case ValueOption::Comment:
    case ValueOption::Category: {
      std::optional<std::string>& field = which == ValueOption::Comment ? out.query.comment : out.query.category;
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
  const uint64_t memory = host.availablememory();
  setdefaultlimits(cfg, memory);
  const std::string name = configfilename(host, std::nullopt);
  switch (readconfigfile(host.files(), name, cfg, memory)) {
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
  // A file read in part leaves a mix of its values and the defaults.
  tell(host, "using the default configuration");
  cfg = Config{};
  setdefaultlimits(cfg, memory);
  return "the defaults; " + name + " cannot be read";
}

// Loads the named catalogue as the interactive programs do, its tables
// sized to it; false when it could not be, the reason told (with where
// the limits came from when it is too large for them).
bool loadcatalogue(CommandHost& host, const Config& cfg, const std::string& limits, const std::string& name,
                   Catalogue& cat) {
  CatalogueLookup found = lookupcatalogue(host, name);
  std::unique_ptr<Stream> in;
  if (found.state == CatalogueFile::Present) in = host.files().open(name, OpenMode::ReadBinary);
  if (!in) {
    switch (found.state) {
      case CatalogueFile::Missing:
        tell(host, "File " + name + " not found");
        break;
      case CatalogueFile::Unusable:
        tell(host, "File " + name + ": " + found.why);
        break;
      case CatalogueFile::Present:
        tell(host, "File " + name + ": " + openfailure(host, name));
        break;
    }
    return false;
  }
  LoadResult result = readsizedcatalogue(cat, host, *in, name, {cfg.maxDisks, cfg.maxSubdirs, cfg.maxFiles});
  bool closed = in->close();
  if (result.end != LoadEnd::Done) {
    for (const LoadMessage& m : result.messages) tell(host, m.text);
    if (result.end == LoadEnd::TooLarge)
      tell(host, "The limits (" + std::to_string(cfg.maxFiles) + " files, " + std::to_string(cfg.maxSubdirs) +
                     " subdirectories, " + std::to_string(cfg.maxDisks) + " disks) are " + limits +
                     "; raise them with DLRLIST's O command and save the configuration.");
    return false;
  }
  // Everything was read: the query goes on.
  if (!closed) tell(host, "\nError closing file");
  return true;
}

}  // namespace

FindArgs parsefindargs(const std::vector<std::string>& args) { return ArgReader(args).read(); }

int runfind(Finder& finder, const FindArgs& args) {
  CommandHost& host = finder.host;
  if (args.error) {
    tellusageerror(host, Program, *args.error);
    return ErrorStatus;
  }
  const std::string limits = readconfiguration(host, finder.cfg);
  const std::string name = cataloguename(host, args.catalogue);
  if (!loadcatalogue(host, finder.cfg, limits, name, finder.cat)) return ErrorStatus;

  std::vector<uint16_t> found = runquery(finder.cat, args.query);
  OutputForm form = args.format == Format::Csv    ? OutputForm::Csv
                    : args.format == Format::Json ? OutputForm::Json
                    : host.outputisterminal()     ? OutputForm::Columns
                                                  : OutputForm::Tabs;
  Stream& out = host.standardoutput();
  bool written = emitentries(finder.cat, finder.cfg, found, form, out);
  if (!out.flush() || !written) {
    tell(host, "Output error (full disk?)");
    return ErrorStatus;
  }
  return found.empty() ? NothingFoundStatus : FoundStatus;
}

}  // namespace dlr
