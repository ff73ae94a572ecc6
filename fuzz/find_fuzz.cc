// DLRFIND on hostile bytes: a catalogue and a command line (one word a
// line). Whatever the catalogue holds, every output form is valid UTF-8
// without a control byte of its own text, one line per entry found, and
// the tab form has its nine fields on every line.
#include <string>
#include <vector>

#include "common/catalogue/loader.h"
#include "common/config/config.h"
#include "common/platform/memorystream.h"
#include "common/util/cp437.h"
#include "dlrfind/emit.h"
#include "dlrfind/find.h"
#include "dlrfind/query.h"
#include "fuzz/fuzzinput.h"
#include "tests/support/memoryfiles.h"

namespace dlr {
namespace {

// Used for all three load limits, so one ceiling bounds each table the load fills.
constexpr uint16_t Limit = 300;

// Splits at line feeds only, so blanks stay inside a word and an empty line gives an empty word:
// "a\n\nb" gives "a", "" and "b". A line feed at the very end adds no empty word after it.
std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  if (start < text.size()) out.push_back(text.substr(start));
  return out;
}

void checkform(Catalogue& cat, const Config& cfg, const std::vector<uint16_t>& found,
               OutputForm form) {
  MemoryStream out;
  fuzz::check(emitentries(cat, cfg, found, form, out), "the output is written");
  const std::string& text = out.data;
  size_t lines = 0, tabs = 0;
  for (size_t i = 0; i < text.size();) {
    uint8_t b = static_cast<uint8_t>(text[i]);
    if (b == '\n') {
      ++lines;
      // Nine fields have eight tabs between them. A tab inside a field's own text would make nine
      // and fail here, which is why the count restarts at each line.
      if (form == OutputForm::Tabs) fuzz::check(tabs == 8, "nine fields on every line");
      tabs = 0;
    } else if (b == '\t') {
      fuzz::check(form == OutputForm::Tabs, "tabs only between the fields of the tab form");
      ++tabs;
    } else if (b == '\r') {
      fuzz::check(form == OutputForm::Csv && i + 1 < text.size() && text[i + 1] == '\n',
                  "CR only before LF in CSV");
    } else {
      fuzz::check(b >= 0x20 && b != 0x7F, "no control byte");
    }
    // Steps by whole characters, so the byte tests above see only the first byte of each.
    size_t at = i;
    fuzz::check(nextutf8(text, at).has_value(), "valid UTF-8");
    i = at;
  }
  // Lines are counted by their line feeds, so a last line without one fails too. CSV has one line
  // more than the entries.
  fuzz::check(lines == found.size() + (form == OutputForm::Csv ? 1 : 0), "one line per entry");
}

}  // namespace
}  // namespace dlr

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dlr;
  std::vector<std::string> parts = fuzz::splitparts(data, size, 2);
  FindArgs args = parsefindargs(words(parts[1]));
  if (args.error || args.info) return 0;
  MemoryHost host;
  MemoryStream in(parts[0]);
  Catalogue cat;
  LoadResult r = readsizedcatalogue(cat, host, in, "FUZZ.DIR", {Limit, Limit, Limit});
  if (r.end != LoadEnd::Done) {
    fuzz::check(!r.messages.empty(), "a failed load says why");
    return 0;
  }
  std::vector<uint16_t> found = runquery(cat, args.query);
  // Strictly rising, so an entry found twice fails as well; starting at 1 lets an empty result
  // pass.
  for (size_t i = 1; i < found.size(); ++i)
    fuzz::check(found[i - 1] < found[i], "found in catalogue order");
  Config cfg;
  // The input's length picks the style, 0 to 3: 10 bytes give 2.
  cfg.dateStyle = static_cast<int16_t>(size % 4);
  setdateorder(cfg);
  for (OutputForm form : {OutputForm::Columns, OutputForm::Tabs, OutputForm::Csv, OutputForm::Json})
    checkform(cat, cfg, found, form);
  return 0;
}
