/*
 * Reads the user's printer definition from a text file into a PrinterDefinition, asking for the
 * file name first. getprintdef returns at once when defLoaded is set; otherwise it settles the
 * name, opens the file and hands the stream to readdefinition, which skips to the marker and then
 * takes caption and value lines in pairs. A table gives the order and target of the numeric
 * fields, and parsenumbers turns their value lines into bytes. defLoaded is set only after the
 * last field, so a failed read is tried again at the next call.
 */
#include "dlrlist/printdef.h"

#include <cstdio>
#include <optional>

#include "common/catalogue/textline.h"
#include "common/console/completion.h"
#include "common/console/prompts.h"

namespace dlr {

namespace {

constexpr std::string_view DefaultName = "DLRPRINT.DEF";
constexpr int LineSize = 255;
constexpr int NameSize = 60;
constexpr std::string_view Marker = "----";

/// One value pair after the label id: its caption in messages, where it is
/// stored and how many numbers it takes.
struct Field {
  const char* caption;
  std::string PrinterDefinition::*text;
  uint8_t PrinterDefinition::*byte;
  int max;
};

// The order is that of the file, since readdefinition matches entries to lines by position alone;
// moving or adding one shifts the fields after it. In each entry exactly one of text and byte is
// set.
constexpr Field Fields[] = {
    {"printer 1,2,... init", &PrinterDefinition::listInit, nullptr, InitStringMax},
    {"printer label init", &PrinterDefinition::labelInit, nullptr, InitStringMax},
    {"printer cover init", &PrinterDefinition::coverInit, nullptr, InitStringMax},
    {"printer deinit", &PrinterDefinition::deinit, nullptr, ShortStringMax},
    {"label margin", nullptr, &PrinterDefinition::labelMargin, 1},
    {"label columns", nullptr, &PrinterDefinition::labelColumns, 1},
    {"label width", nullptr, &PrinterDefinition::labelWidth, 1},
    {"label separation", nullptr, &PrinterDefinition::labelSeparation, 1},
    {"label length", nullptr, &PrinterDefinition::labelLength, 1},
    {"label printable length", nullptr, &PrinterDefinition::labelPrintableLength, 1},
    {"cover margin", nullptr, &PrinterDefinition::coverMargin, 1},
    {"cover width", nullptr, &PrinterDefinition::coverWidth, 1},
    {"cover length", nullptr, &PrinterDefinition::coverLength, 1},
    {"cover page advance", &PrinterDefinition::coverPageAdvance, nullptr, ShortStringMax},
    {"box side", nullptr, &PrinterDefinition::boxSide, 1},
    {"box top", nullptr, &PrinterDefinition::boxTop, 1},
    {"box upper left", nullptr, &PrinterDefinition::boxUpperLeft, 1},
    {"box upper right", nullptr, &PrinterDefinition::boxUpperRight, 1},
    {"box lower left", nullptr, &PrinterDefinition::boxLowerLeft, 1},
    {"box lower right", nullptr, &PrinterDefinition::boxLowerRight, 1},
};

// A tab does not separate numbers, though tokennumber skips one ahead of a digit: 1, tab, 2 is a
// single token and yields just 1.
bool isseparator(char c) { return c == ',' || c == ' '; }

bool isspace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// A token read as "%d" reads it: white space, an optional sign, digits, and
/// whatever follows ignored. Only the low 8 bits are kept, so the sum is
/// taken modulo 256 and never overflows.
std::optional<uint8_t> tokennumber(std::string_view token) {
  size_t i = 0;
  while (i < token.size() && isspace(token[i])) ++i;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  if (i >= token.size() || token[i] < '0' || token[i] > '9') return std::nullopt;
  unsigned value = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
    value = (value * 10 + static_cast<unsigned>(token[i] - '0')) & 0xFF;
  // For example, 300 runs through 3, 30 and 300 & 255 = 44; -1 gives 256 - 1 = 255, and -0 gives
  // 256, which the cast turns into 0.
  return static_cast<uint8_t>(negative ? 0x100 - value : value);
}

/// The numbers at the start of a value line, split at commas and blanks, up
/// to max of them; the first token that is no number ends them.
std::string parsenumbers(std::string_view line, int max) {
  std::string bytes;
  size_t i = 0;
  // The line "27, 69 x 5" gives the bytes 27 and 69, because x is no number; with a max of 1 only
  // 27 is taken. Separators in a row count as one, so an empty place between commas adds no zero.
  while (static_cast<int>(bytes.size()) < max) {
    while (i < line.size() && isseparator(line[i])) ++i;
    if (i >= line.size()) break;
    size_t end = i;
    while (end < line.size() && !isseparator(line[end])) ++end;
    std::optional<uint8_t> n = tokennumber(line.substr(i, end - i));
    if (!n) break;
    bytes.push_back(static_cast<char>(*n));
    i = end;
  }
  return bytes;
}

void fail(Console& con, const char* text) { showmessage(con, text, MsgNoWait); }

/// Reads the file after it was opened; 0 when every field was read.
int readdefinition(Console& con, PrinterDefinition& def, Stream& in) {
  std::string line;
  do {
    if (!readtextline(line, LineSize, in)) {
      fail(con, "Unable to find string ---- marking end of comments");
      return 1;
    }
  } while (line.compare(0, Marker.size(), Marker) != 0);

  readtextline(line, LineSize, in);
  if (!readtextline(line, LineSize, in)) {
    fail(con, "Error reading printer name field");
    return 1;
  }
  outtext(con, "Configured for ", 1);
  outfield(con, static_cast<int>(line.size()), line, 1);
  newline(con, 1);

  readtextline(line, LineSize, in);
  if (!readtextline(line, LineSize, in)) {
    fail(con, "Error reading label id field");
    return 1;
  }
  // Texts are allocated as getname allocates them: only within the memory
  // the host reports free.
  if (con.host.availablememory() <= line.size()) {
    fail(con, "Out of memory reading printer configuration");
    return 1;
  }
  def.labelId = line;

  for (const Field& f : Fields) {
    readtextline(line, LineSize, in);
    if (!readtextline(line, LineSize, in)) {
      std::snprintf(con.messageBuffer, sizeof con.messageBuffer,
                    "Error reading %s field from printer config file", f.caption);
      fail(con, con.messageBuffer);
      return 1;
    }
    std::string numbers = parsenumbers(line, f.max);
    // A value line without numbers is no error: it empties a text and sets a byte to 0, replacing
    // what an earlier read left there.
    if (f.text)
      def.*f.text = numbers;
    else
      def.*f.byte = numbers.empty() ? 0 : static_cast<uint8_t>(numbers[0]);
  }
  def.defLoaded = 1;
  return 0;
}

}  // namespace

// The size test keeps a blank value line, which gives an empty string, apart from a written 0,
// which gives one zero byte. A written 256 counts as 0 too, since only its low 8 bits are stored.
bool advancebyhand(const PrinterDefinition& def) {
  return def.coverPageAdvance.size() == 1 && def.coverPageAdvance[0] == 0;
}

int getprintdef(Console& con, const DriveCheck& check, PrinterDefinition& def) {
  if (def.defLoaded) return 0;
  std::optional<std::string> previous;
  if (!def.defFileName.empty()) previous = def.defFileName;
  std::string deflt = completename(previous, con.host.getenv("DLRPRINT"), DefaultName);

  outtext(con, "\nName of printer configuration file (default ", 1);
  outtext(con, deflt, 1);
  outtext(con, "):\n", 1);
  std::optional<std::string> answer = getname(con, NameSize, 1);
  // The name is stored before the abort and drive checks, so the next call passes it on as the
  // previous one even when nothing was read.
  def.defFileName = answer ? mergepath(*answer, deflt) : deflt;
  if (con.commandAborted) return 1;
  if (checkdriveready(con, check, def.defFileName)) return 1;

  std::unique_ptr<Stream> in = con.host.files().open(def.defFileName, OpenMode::ReadText);
  if (!in) {
    std::snprintf(con.messageBuffer, sizeof con.messageBuffer, "File %s not found",
                  def.defFileName.c_str());
    showmessage(con, con.messageBuffer, MsgNoWait);
    return 1;
  }
  int result = readdefinition(con, def, *in);
  in->close();
  return result;
}

int readprintdef(Console& con, const DriveCheck& check, PrinterDefinition& def) {
  // Has to be cleared first, or getprintdef would return at once. If the new read fails it stays
  // 0, while fields not reached keep their old values.
  def.defLoaded = 0;
  return getprintdef(con, check, def);
}

}  // namespace dlr
