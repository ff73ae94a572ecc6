// DLRNOTES: imports comments from text files into a catalogue database.
#include <memory>
#include <string>
#include <string_view>

#include "common/platform/host.h"
#include "common/platform/startup.h"
#include "common/terminal/realhost.h"
#include "dlrnotes/notes.h"

namespace {

constexpr std::string_view Usage =
    "Usage: dlrnotes\n"
    "Attaches the comments of text files (one file name and comment a line) to\n"
    "the entries of a DISKLORE catalogue database and saves it, keeping the old\n"
    "file as .BAK when the configuration asks for it. The program asks for the\n"
    "catalogue, the comment files and their columns; it takes no arguments.\n";

}  // namespace

int main(int argc, char** argv) {
  // Answered before the terminal is touched; any other argument is ignored.
  if (auto status = dlr::answerinfo(argc, argv, Usage, {dlr::NotesTitle, dlr::NotesDate}))
    return *status;
  std::unique_ptr<dlr::Host> host = dlr::makerealhost(dlr::TerminalUse::Screen, "dlrnotes");
  auto notes = std::make_unique<dlr::Notes>(*host);
  host->exitprogram(dlr::runnotes(*notes));
}
