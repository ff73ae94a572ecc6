/*
 * Checks answerinfo by what it returns and what it writes. The helper answer turns a list of words
 * into an argv, lets answerinfo write to a temporary file and reads that file back, so a table of
 * cases can compare status and text together. The suite and licence lines are checked by
 * themselves, and a device that refuses data drives the failure path.
 */
#include "common/platform/startup.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "common/platform/host.h"

namespace dlr {
namespace {

constexpr std::string_view Usage = "Usage: prog\nDoes things.\n";
constexpr ProgramInfo Info{"PROG - DISKLORE test utility version 1.2", "May 1, 1988"};
const std::string Version = "PROG - DISKLORE test utility version 1.2\nMay 1, 1988\n" +
                            std::string(SuiteLine) + "\n" + std::string(LicenceLine) + "\n";

/// What answerinfo wrote for the arguments (after the program name), and
/// its result.
struct Answer {
  std::optional<int> status;
  std::string text;
};

Answer answer(std::vector<std::string> args) {
  // answerinfo starts at index 1, so a program name must fill index 0.
  args.insert(args.begin(), "/usr/bin/prog");
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not change from here on.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::FILE* out = std::tmpfile();
  Answer a;
  if (!out) return a;
  a.status = answerinfo(static_cast<int>(args.size()), argv.data(), Usage, Info, out);
  std::rewind(out);
  // c is an int so that EOF stays distinct from every byte value.
  for (int c; (c = std::fgetc(out)) != EOF;) a.text.push_back(static_cast<char>(c));
  std::fclose(out);
  return a;
}

TEST(AnswerInfoTest, WordsAndTheirAnswers) {
  struct Case {
    std::vector<std::string> args;
    std::optional<int> status;
    std::string_view text;
  } cases[] = {
      {{"--help"}, 0, Usage},
      {{"-h"}, 0, Usage},
      {{"--version"}, 0, Version},
      // Anywhere on the line; the first word decides.
      {{"MY.CNF", "*", "-h"}, 0, Usage},
      {{"--version", "--help"}, 0, Version},
      {{"-h", "--version"}, 0, Usage},
      // Other words, near misses included, are the program's own.
      {{}, std::nullopt, ""},
      {{"MY.CNF", "/N"}, std::nullopt, ""},
      {{"-H", "-help", "--h", "-v", "-V", "/h", "--versions"}, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    Answer a = answer(c.args);
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    EXPECT_EQ(a.status, c.status);
    EXPECT_EQ(a.text, c.text);
  }
}

TEST(AnswerInfoTest, VersionEndsWithTheSuiteAndItsLicence) {
  // regex_match demands the whole line, so text after the three numbers fails too.
  EXPECT_TRUE(std::regex_match(std::string(SuiteLine),
                               std::regex("DISKLORE utilities [0-9]+\\.[0-9]+\\.[0-9]+")))
      << SuiteLine;
  EXPECT_EQ(LicenceLine, "Free software under the MIT licence, without warranty of any kind.");
}

TEST(AnswerInfoTest, OutputThatCannotBeWrittenEndsWithStatusOne) {
  // Writes to this device fail for lack of space, even if the error shows only at the flush.
  std::FILE* full = std::fopen("/dev/full", "w");
  if (!full) GTEST_SKIP() << "no /dev/full";
  std::string arg0 = "prog", arg1 = "--version";
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  EXPECT_EQ(answerinfo(2, argv, Usage, Info, full), 1);
  std::fclose(full);
}

}  // namespace
}  // namespace dlr
