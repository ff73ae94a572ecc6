// File selection: the option dialogue, the value of each option and the
// fifteen tests that decide which catalogue entries fill the selection
// list. The option bookkeeping, the disk name pattern and the date range
// serve disk selection as well.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/catalogue/catalogue.h"
#include "common/console/console.h"
#include "common/console/prompts.h"

namespace dlr {

/// Options 0 (all files) to 15; 11 to 15 reject what 1 to 5 select.
constexpr int NumSelectOptions = 16;

/// The option numbers of the file selection.
namespace fileoption {
enum : int {
  AllFiles = 0,
  NameSpecs = 1,
  Subdir = 2,
  DiskName = 3,
  Comment = 4,
  Category = 5,
  DateRange = 6,
  SizeRange = 7,
  Exceptions = 8,
  NoMembers = 9,
  OnlyArc = 10,
  RejectSpecs = 11,
  RejectSubdir = 12,
  RejectDisk = 13,
  RejectComment = 14,
  RejectCategory = 15,
};
}  // namespace fileoption

/// The options of the last selection and, while a selection runs, the
/// values typed for them. The patterns and lists live for one selection.
struct Selection {
  /// The option numbers as typed (at most 16 in a file selection).
  std::vector<int32_t> optionList;
  /// Entries of optionList; 0 means no test at all.
  uint16_t numOptions = 0;
  std::array<bool, NumSelectOptions> optionOn{};

  std::optional<SpecList> nameSpecs;           // 1
  std::optional<std::string> subdirPattern;    // 2
  std::optional<std::string> diskPattern;      // 3, and disk selection
  std::optional<std::string> commentPattern;   // 4, none: no comment
  std::optional<std::string> categoryPattern;  // 5, none: no category
  uint16_t dateLow = 0, dateHigh = 0;          // 6, packed, inclusive
  uint32_t sizeMin = 0, sizeMax = 0;           // 7, inclusive
  std::optional<SpecList> rejectSpecs;         // 11
  std::optional<std::string> subdirReject;     // 12
  std::optional<std::string> diskReject;       // 13
  std::optional<std::string> commentReject;    // 14, none: rejects nothing
  std::optional<std::string> categoryReject;   // 15, none: rejects nothing
};

/// Runs the selection dialogue (reuse 1: with the options already stored,
/// asking only their values) and fills cat.workList with the entries that
/// pass, in catalogue order. Returns 0 when at least one entry was
/// selected, 1 when cancelled, refused or nothing matched (told to the
/// user, silently for ESC and empty values).
int selectfiles(Console& con, Catalogue& cat, const SpecList& exceptions, Selection& sel,
                int reuse);

/// 1 when file f fails one of the enabled tests, 0 when it stays selected.
int filerejected(const Catalogue& cat, const Selection& sel, const SpecList& exceptions,
                 uint16_t f);

/// Writes the menu, the abort hint and hintEnd, and reads an option list
/// answer (getname of size, upper-cased) into values: one 0 for an empty
/// answer or ESC. Returns 1 after ESC and when readoptionlist refuses the
/// answer, else 0.
int askoptionlist(Console& con, std::string_view menu, std::string_view hintEnd, int size,
                  size_t most, std::string_view tooMany, const char* badToken,
                  std::vector<int32_t>& values);

/// Splits an option answer at commas and blanks into decimal numbers,
/// appending them to values. Returns 1 after "tooMany" (a token beyond
/// `most` values) or the badToken message formatted with the token (a
/// token that is no number), else 0.
int readoptionlist(Console& con, std::string_view answer, size_t most, std::string_view tooMany,
                   const char* badToken, std::vector<int32_t>& values);

/// A disk name typed for a selection as the pattern that is matched with
/// the stored names: padded with blanks to 11 characters unless it begins
/// with '*'.
std::string diskpattern(std::string typed);

/// Shows a refusal (beep, key wait) with one number formatted into the
/// message buffer.
void showoptionerror(Console& con, const char* format, int32_t value);

/// The packed date of an answer typed as month/day/year; years 00-79 are
/// 2000-2079. None unless it holds three numbers, month 1-12, day 1-31 and
/// a year that the packed form can hold.
std::optional<uint16_t> packtypeddate(std::string_view answer);

/// Shows the prompt and reads a date into *date. Returns 1 for an empty
/// answer or ESC (silently) and for an answer packtypeddate refuses
/// ("Must enter a date as MM/DD/YY"), else 0.
int askdate(Console& con, std::string_view prompt, uint16_t& date);

}  // namespace dlr
