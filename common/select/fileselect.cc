/*
 * Asks the user which catalogue entries to select and fills the work list with the numbers of
 * those that pass. An answer goes from the option list to a value for each option, read as a table
 * row says, and then to one test per enabled option for every entry. The options, patterns, dates
 * and sizes travel in the Selection, and the values must be in place before the first entry is
 * tested. The routines that read option lists and dates also serve the disk selection, which has
 * its own menu and tests.
 */
#include "common/select/fileselect.h"

#include <charconv>
#include <cstdio>

#include "common/select/pattern.h"

namespace dlr {

namespace {

constexpr int MaxFileOptions = 16;
constexpr int32_t DefaultSizeMax = 1000000;
// The packed form keeps years 1980 + 0 .. 127.
constexpr int MaxTypedYear = 80 + 127;

using namespace fileoption;

// A decimal number as "%d" reads it at the start of s: blanks, a sign,
// digits; the rest is left. None without digits or beyond 32 bits.
std::optional<int32_t> scannumber(std::string_view& s) {
  // s is shortened only on success, so a caller that gets none still has the whole text. "+7/15"
  // gives 7 and leaves "/15".
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
  size_t start = i;
  // from_chars takes a minus but no plus, so start moves past a plus and stays on a minus.
  if (i < s.size() && s[i] == '+')
    start = ++i;
  else if (i < s.size() && s[i] == '-')
    ++i;
  if (i >= s.size() || s[i] < '0' || s[i] > '9') return std::nullopt;
  int32_t value = 0;
  auto [end, ec] = std::from_chars(s.data() + start, s.data() + s.size(), value);
  if (ec != std::errc()) return std::nullopt;
  s.remove_prefix(static_cast<size_t>(end - s.data()));
  return value;
}

// The path of subdirectory s; none for a number outside the table.
std::optional<std::string> subdirpath(const Catalogue& cat, uint16_t s) {
  // The number comes from the entry, so it is checked before it indexes the table.
  if (s >= cat.numSubdirs) return std::nullopt;
  return cat.subdirs[s].path;
}

// A missing list matches nothing: as a selection list it rejects every entry, as a rejection list
// none.
bool anymatch(const SpecList* specs, const FileEntry& entry) {
  if (!specs) return false;
  for (const SpecEntry& spec : *specs)
    if (matchspec(spec, entry)) return true;
  return false;
}

// How the value of an option is read.
enum class ValueKind {
  None,      // a notice line only
  Specs,     // GET_LIST; an empty list cancels
  Required,  // getname; an empty answer cancels
  DiskName,  // as Required, padded to the stored name length
  Optional,  // getname; an empty answer is none, only ESC cancels
  Dates,
  Sizes,
};

// One row tells how to ask for an option and where the answer goes. The kind decides which member
// pointer is followed: specs for Specs, pattern for Required, DiskName and Optional. That pointer
// must not be null in such a row; the other kinds use neither.
struct ValuePrompt {
  const char* prompt;
  bool ownLine;  // outtextline rather than outtext
  ValueKind kind;
  int size;
  std::optional<std::string> Selection::*pattern;
  std::optional<SpecList> Selection::*specs;
};

// Indexed by option number.
const ValuePrompt valuePrompts[NumSelectOptions] = {
    {nullptr, false, ValueKind::None, 0, nullptr, nullptr},
    {"Enter file selection specs (one per line):", true, ValueKind::Specs, 0, nullptr,
     &Selection::nameSpecs},
    {"Enter subdirectory name (with leading \\): ", false, ValueKind::Required, 60,
     &Selection::subdirPattern, nullptr},
    {"Enter disk name: ", false, ValueKind::DiskName, 12, &Selection::diskPattern, nullptr},
    {"Enter comment (* matches any, return matches none): ", false, ValueKind::Optional, 20,
     &Selection::commentPattern, nullptr},
    {"Enter category (* matches any, return matches none): ", false, ValueKind::Optional, 20,
     &Selection::categoryPattern, nullptr},
    {nullptr, false, ValueKind::Dates, 0, nullptr, nullptr},
    {nullptr, false, ValueKind::Sizes, 0, nullptr, nullptr},
    {"Configured exceptions will be excluded", true, ValueKind::None, 0, nullptr, nullptr},
    {"Members of ARC files will be excluded", true, ValueKind::None, 0, nullptr, nullptr},
    {"Only ARC files and members will be included", true, ValueKind::None, 0, nullptr, nullptr},
    {"Enter file rejection specs (one per line):", true, ValueKind::Specs, 0, nullptr,
     &Selection::rejectSpecs},
    {"Enter subdirectory rejection name (with leading \\):", true, ValueKind::Required, 60,
     &Selection::subdirReject, nullptr},
    {"Enter disk rejection name: ", false, ValueKind::DiskName, 12, &Selection::diskReject,
     nullptr},
    {"Enter comment to reject (* matches any, return matches none):", true, ValueKind::Optional, 20,
     &Selection::commentReject, nullptr},
    {"Enter category to reject (* matches any, return matches none):", true, ValueKind::Optional,
     20, &Selection::categoryReject, nullptr},
};

// Asks for the value of option n; 1 when the user cancelled.
int askoptionvalue(Console& con, Selection& sel, int n) {
  // n must already be in range, which askvalues checks before the call.
  const ValuePrompt& v = valuePrompts[n];
  if (v.prompt) {
    if (v.ownLine)
      outtextline(con, v.prompt, 1);
    else
      outtext(con, v.prompt, 1);
  }
  switch (v.kind) {
    case ValueKind::None:
      return 0;
    case ValueKind::Specs:
      // The list is stored before it is tested, so a cancelled one is left for releasevalues to
      // clear.
      sel.*v.specs = GET_LIST(con);
      return sel.*v.specs ? 0 : 1;
    case ValueKind::Required:
    case ValueKind::DiskName: {
      std::optional<std::string>& answer = sel.*v.pattern;
      answer = getname(con, v.size, 1);
      // Padding happens once here, so that the test of each entry can use the pattern as it
      // stands.
      if (v.kind == ValueKind::DiskName && answer) *answer = diskpattern(std::move(*answer));
      return answer ? 0 : 1;
    }
    case ValueKind::Optional:
      sel.*v.pattern = getname(con, v.size, 1);
      // An empty answer is a value of its own here, so the missing string cannot tell a cancel;
      // the abort flag does.
      return con.commandAborted ? 1 : 0;
    case ValueKind::Dates:
      if (askdate(con, "Enter earliest date (MM/DD/YY): ", sel.dateLow)) return 1;
      return askdate(con, "Enter latest date (MM/DD/YY): ", sel.dateHigh);
    case ValueKind::Sizes:
      outtext(con, "Enter minimum file size: ", 1);
      sel.sizeMin = static_cast<uint32_t>(asknumber(con, 0));
      outtext(con, "Enter maximum file size: ", 1);
      sel.sizeMax = static_cast<uint32_t>(asknumber(con, DefaultSizeMax));
      return 0;
  }
  return 0;
}

// Reads the option answer into sel; 1 when cancelled or refused.
int askoptions(Console& con, Selection& sel) {
  clearscreen(con, 1);
  int result =
      askoptionlist(con,
                    "Available selection options (11 through 15 are rejection options):\n"
                    "   (1)1 - file names and extensions 6 - date range\n"
                    "   (1)2 - subdirectory name         7 - size range\n"
                    "   (1)3 - disk name                 8 - exclude configured exceptions\n"
                    "   (1)4 - comment                   9 - exclude ARC file members\n"
                    "   (1)5 - category                 10 - only ARC files and members\n"
                    "Enter list of desired options, 0 or RETURN for all files, ",
                    ":\n", 79, MaxFileOptions, "Too many selection options",
                    "Error, bad selection option %s", sel.optionList);
  // The count is set even after a refusal. It is zero after an accepted answer only when that held
  // nothing but commas and blanks, since a bare RETURN puts a 0 in the list.
  sel.numOptions = static_cast<uint16_t>(sel.optionList.size());
  return result;
}

// Enables the options in the order typed and asks their values; 1 when one
// is refused or cancelled.
int askvalues(Console& con, Selection& sel) {
  // Flags of the last selection would otherwise count as duplicates and switch on tests nobody
  // asked for.
  sel.optionOn.fill(false);
  for (int32_t n : sel.optionList) {
    // This comes before n is used as an index into the flags and the prompt table. Numbers are
    // checked as their turn comes, so "7,-1" asks for both sizes before it refuses -1.
    if (n < 0 || n >= NumSelectOptions) {
      showoptionerror(con, "Illegal selection option %d", n);
      return 1;
    }
    // Unlike the disk selection, which asks again, a repeated number ends the selection here, even
    // a second 0.
    if (sel.optionOn[n]) {
      showoptionerror(con, "Duplicate selection option %d", n);
      return 1;
    }
    sel.optionOn[n] = true;
    if (askoptionvalue(con, sel, n)) return 1;
  }
  return 0;
}

// The patterns and lists belong to one selection.
void releasevalues(Selection& sel) {
  // Only the lists and patterns go. The option list and its count stay, because a later call with
  // reuse set starts from them.
  freelist(sel.nameSpecs);
  freelist(sel.rejectSpecs);
  for (std::optional<std::string>* p :
       {&sel.subdirPattern, &sel.diskPattern, &sel.commentPattern, &sel.categoryPattern,
        &sel.subdirReject, &sel.diskReject, &sel.commentReject, &sel.categoryReject})
    p->reset();
}

}  // namespace

// MYDISK gets five blanks, while *DISK stays five characters long; selectdisks pads that one too,
// so the same pattern can choose differently there.
std::string diskpattern(std::string typed) {
  // Stored names are blank-padded to 11 characters; a pattern that begins
  // with '*' looks for the rest anywhere in the name instead.
  if (!typed.empty() && typed[0] != '*' && typed.size() < VolumeNameLength)
    typed.resize(VolumeNameLength, ' ');
  return typed;
}

// The format must hold a single %d and no other conversion. A text too long for the message buffer
// is cut.
void showoptionerror(Console& con, const char* format, int32_t value) {
  std::snprintf(con.messageBuffer, MessageBufferSize, format, static_cast<int>(value));
  showmessage(con, con.messageBuffer, 0);
}

// Replaces values with the numbers typed and returns 0, or 1 when cancelled or refused. The
// caller's badToken format takes one %s.
int askoptionlist(Console& con, std::string_view menu, std::string_view hintEnd, int size,
                  size_t most, std::string_view tooMany, const char* badToken,
                  std::vector<int32_t>& values) {
  outtext(con, menu, 1);
  outtext(con, abortHint, 1);
  outtext(con, hintEnd, 1);
  std::optional<std::string> answer = getname(con, size, 1);
  values.clear();
  if (!answer) {
    // The 0 stands for "everything" and keeps the list from being empty, which the callers answer
    // with a complaint. ESC leaves the same list, so the return value has to tell the two apart.
    values.push_back(0);
    return con.commandAborted ? 1 : 0;
  }
  return readoptionlist(con, *answer, most, tooMany, badToken, values);
}

// Appends to values without clearing it, and numbers read before a refusal remain there. Commas
// and blanks separate in any mixture, so "1, 3" gives 1 and 3.
int readoptionlist(Console& con, std::string_view answer, size_t most, std::string_view tooMany,
                   const char* badToken, std::vector<int32_t>& values) {
  size_t i = 0;
  for (;;) {
    while (i < answer.size() && (answer[i] == ',' || answer[i] == ' ')) ++i;
    if (i >= answer.size()) return 0;
    size_t end = answer.find_first_of(", ", i);
    if (end == std::string_view::npos) end = answer.size();
    // A copy, because the error message below needs a terminated string.
    std::string token(answer.substr(i, end - i));
    i = end;
    // Tested before the token is read: with room for three, a fourth token is too many whether or
    // not it is a number.
    if (values.size() >= most) {
      showmessage(con, tooMany, 0);
      return 1;
    }
    std::string_view rest = token;
    // What follows the digits is not looked at, so "3x" counts as 3.
    std::optional<int32_t> value = scannumber(rest);
    if (!value) {
      std::snprintf(con.messageBuffer, MessageBufferSize, badToken, token.c_str());
      showmessage(con, con.messageBuffer, 0);
      return 1;
    }
    values.push_back(*value);
  }
}

// Packs the year since 1980 above four bits of month and five of day, so that later dates compare
// greater as plain numbers. 03/01/88 becomes 8 * 512 + 3 * 32 + 1 = 4193.
std::optional<uint16_t> packtypeddate(std::string_view answer) {
  std::optional<int32_t> parts[3];
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      if (answer.empty() || answer[0] != '/') return std::nullopt;
      answer.remove_prefix(1);
    }
    // scannumber takes the digits off the front, which leaves the slash as the first character for
    // the next round.
    parts[k] = scannumber(answer);
    if (!parts[k]) return std::nullopt;
  }
  int32_t month = *parts[0], day = *parts[1], year = *parts[2];
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 0 || year > MaxTypedYear)
    return std::nullopt;
  // Years 0 to 79 belong to the next century: 5 becomes 105 and is stored as 25. The largest year
  // allowed, 207, gives 127, which just fills seven bits.
  if (year < 80) year += 100;
  return static_cast<uint16_t>(((year - 80) << 9) | (month << 5) | day);
}

// Returns 1 for an empty or cancelled answer, without a message of its own, and for a malformed
// one with a message. date changes only on success.
int askdate(Console& con, std::string_view prompt, uint16_t& date) {
  outtext(con, prompt, 1);
  std::optional<std::string> answer = getname(con, 9, 1);
  if (!answer) return 1;
  std::optional<uint16_t> packed = packtypeddate(*answer);
  if (!packed) {
    showmessage(con, "Must enter a date as MM/DD/YY", 0);
    return 1;
  }
  date = *packed;
  return 0;
}

int selectfiles(Console& con, Catalogue& cat, const SpecList& exceptions, Selection& sel,
                int reuse) {
  // With reuse set the menu is skipped and the last option list applies again, but its values are
  // asked anew.
  if (!reuse && askoptions(con, sel)) return 1;
  if (sel.numOptions == 0) {
    complainwhat(con);
    return 1;
  }
  int result = askvalues(con, sel);
  if (result == 0) {
    outtext(con, "Selecting...", 1);
    placecursor(con);
    // The old work list is dropped only once every value is in, so a cancel before this leaves it
    // as it was.
    cat.workCount = 0;
    // Entries are taken in catalogue order, and the loop stops when the work list is full.
    for (uint16_t f = 0; f < cat.numFiles && cat.workCount < cat.workList.size(); ++f)
      if (!filerejected(cat, sel, exceptions, f)) cat.workList[cat.workCount++] = f;
    newline(con, 1);
    if (cat.workCount == 0) {
      showmessage(con, "No files match selection criteria", MsgNoBeep);
      result = 1;
    }
  }
  // Reached after a cancelled value too, so half-answered options leave no patterns behind.
  releasevalues(sel);
  return result;
}

// Every enabled option must let the entry pass; the first that does not ends the tests with 1.
int filerejected(const Catalogue& cat, const Selection& sel, const SpecList& exceptions,
                 uint16_t f) {
  if (sel.numOptions == 0) return 0;
  const FileEntry& entry = cat.files[f];
  const std::array<bool, NumSelectOptions>& on = sel.optionOn;
  // The test of an option runs only when the option is on: most
  // selections have one or two, and the tests run for every file.
  auto rejects = [&](int n, auto keep) { return on[n] && !keep(); };

  if (on[NameSpecs] && !anymatch(sel.nameSpecs ? &*sel.nameSpecs : nullptr, entry)) return 1;
  std::optional<std::string> path;
  // Looked up once for both the selecting and the rejecting option, and not at all when neither is
  // on.
  if (on[Subdir] || on[RejectSubdir]) path = subdirpath(cat, filesubdir(cat, f));
  if (rejects(Subdir, [&] { return matchtext(sel.subdirPattern, path); })) return 1;
  std::string_view disk;
  if (on[DiskName] || on[RejectDisk]) disk = volumeview(cat, filedisk(cat, f));
  auto diskmatch = [&disk](const std::optional<std::string>& pattern) {
    // A missing pattern matches no disk, so the selecting option then rejects the entry and the
    // rejecting one keeps it.
    return pattern && matchpattern(*pattern, disk);
  };
  if (rejects(DiskName, [&] { return diskmatch(sel.diskPattern); })) return 1;
  // Without a pattern (RETURN) the entries without the text are selected.
  if (rejects(Comment, [&] {
        return sel.commentPattern ? matchtext(sel.commentPattern, entry.comment) : !entry.comment;
      }))
    return 1;
  if (rejects(Category, [&] {
        return sel.categoryPattern ? matchtext(sel.categoryPattern, entry.category)
                                   : !entry.category;
      }))
    return 1;
  // Both ends belong to the range. With the earliest date after the latest, no entry passes.
  if (rejects(DateRange,
              [&] { return sel.dateLow <= entry.date() && entry.date() <= sel.dateHigh; }))
    return 1;
  if (rejects(SizeRange,
              [&] { return sel.sizeMin <= entry.size() && entry.size() <= sel.sizeMax; }))
    return 1;
  if (rejects(Exceptions, [&] { return !anymatch(&exceptions, entry); })) return 1;
  bool member = isarcmember(cat, f);
  if (rejects(NoMembers, [&] { return !member; })) return 1;
  // A member passes whatever its own extension; other entries need the extension ARC.
  if (rejects(OnlyArc, [&] { return member || entry.block.extview() == "ARC"; })) return 1;
  // From here on the sense turns round: a match rejects the entry, even one that the selecting
  // options accepted.
  if (rejects(RejectSpecs,
              [&] { return !anymatch(sel.rejectSpecs ? &*sel.rejectSpecs : nullptr, entry); }))
    return 1;
  if (rejects(RejectSubdir, [&] { return !matchtext(sel.subdirReject, path); })) return 1;
  if (rejects(RejectDisk, [&] { return !diskmatch(sel.diskReject); })) return 1;
  if (rejects(RejectComment, [&] { return !matchtext(sel.commentReject, entry.comment); }))
    return 1;
  if (rejects(RejectCategory, [&] { return !matchtext(sel.categoryReject, entry.category); }))
    return 1;
  return 0;
}

}  // namespace dlr
