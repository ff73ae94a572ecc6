#include "dlrnotes/notes.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "common/config/configdialog.h"
#include "common/console/prompts.h"
#include "common/platform/startup.h"
#include "dlrnotes/save.h"

namespace dlr {

namespace {

constexpr int NameAnswerSize = 60;
constexpr int CategoryAnswerSize = 65;
// The extension column follows the name field, the comment the extension.
constexpr int64_t ExtensionOffset = 9;
constexpr int64_t CommentOffset = 4;

// A column as typed (from 1; below 1 counts as 1) and as a default for the
// next question.
int64_t column(int32_t answer) { return std::max<int32_t>(answer, 1); }
int32_t asdefault(int64_t column) {
  return static_cast<int32_t>(std::min<int64_t>(column, INT32_MAX));
}

// The comment file, asked for until it opens; none for an empty answer or
// ESC.
std::unique_ptr<Stream> opencommentfile(Console& con) {
  for (;;) {
    outtext(con, "\nEnter name of file containing comments: ", 1);
    std::optional<std::string> name = getname(con, NameAnswerSize, 1);
    if (!name) return nullptr;
    if (std::unique_ptr<Stream> in = con.host.files().open(*name, OpenMode::ReadText)) return in;
    std::snprintf(con.messageBuffer, sizeof con.messageBuffer, "Can't open %s", name->c_str());
    showmessage(con, con.messageBuffer, MsgNoBeep);
  }
}

// The questions of a pass after the file; false for ESC.
bool askoptions(Console& con, PassOptions& opt) {
  outtext(con, "Is input format fn.ext (Y/N): ", 1);
  opt.fnext = askyesno(con, -1) == 1;
  outtext(con, "Enter starting column for filename", 1);
  int64_t nameColumn = column(asknumber(con, 1));
  if (con.commandAborted) return false;
  int64_t extColumn = nameColumn + ExtensionOffset;
  if (!opt.fnext) {
    outtext(con, "Enter starting column for extension", 1);
    extColumn = column(asknumber(con, asdefault(extColumn)));
    if (con.commandAborted) return false;
  }
  outtext(con, "Enter starting column for comments", 1);
  int64_t commentColumn = column(asknumber(con, asdefault(extColumn + CommentOffset)));
  if (con.commandAborted) return false;
  opt.nameColumn = static_cast<size_t>(nameColumn - 1);
  opt.extColumn = static_cast<size_t>(extColumn - 1);
  opt.commentColumn = static_cast<size_t>(commentColumn - 1);

  outtext(con, "Do you want to replace previously existing comments in database? (Y/N): ", 1);
  opt.replace = askyesno(con, -1) == 1;
  outtext(con, "Enter common category for all files or return: ", 1);
  opt.category = getname(con, CategoryAnswerSize, 0);
  return !con.commandAborted;
}

// Start-up up to a catalogue with files; false when the user left the
// loader's name prompt with ESC instead.
bool startup(Notes& n) {
  showbanner(n.con, NotesTitle, NotesDate);
  bannerpause(n.host, n.host.getenv("DLRICNF") ? 4 : 2);
  setcategorydefaults(n.cfg);
  ConfigureSetup setup;
  setup.form = DialogForm::Notes;
  configure(n.con, n.cfg, n.cat, n.loader, setup, 0);
  clearscreen(n.con, 1);
  // Only ESC at the loader's own name prompt ends the run. The loader names
  // its file before it asks, so without a name the start-up ran the dialog
  // instead, whose prompts (a file name, the exception list) leave the flag
  // set as well.
  bool loaderAsked = n.cat.fileName.has_value();
  while (n.cat.numFiles == 0) {
    if (loaderAsked && n.con.commandAborted) return false;
    getdlr(n.con, n.cat, n.loader);
    loaderAsked = true;
  }
  return true;
}

}  // namespace

Notes::Notes(Host& h) : host(h), con(h, cfg, ConsoleForm::Early) {
  loader.drivecheck = notesdrivecheck();
}

PassEnd runpass(Notes& n) {
  Console& con = n.con;
  std::unique_ptr<Stream> in = opencommentfile(con);
  if (!in) return PassEnd::Leave;
  PassOptions opt;
  if (!askoptions(con, opt)) return PassEnd::Leave;
  if (n.firstPass) buildnameindex(con, n.cat, n.keys, n.index);
  outtext(con, "\nProcessing...", 1);
  PassCounts counts = importfile(con, n.cat, n.index, *in, opt);
  reportcounts(con, counts);
  n.firstPass = false;
  return PassEnd::Finished;
}

int runnotes(Notes& n) {
  Console& con = n.con;
  if (startup(n)) {
    while (runpass(n) == PassEnd::Finished) {
      outtext(con, "\nDo you want to make another pass? (Y/N): ", 1);
      if (!askyesno(con, 0)) break;
    }
    if (!n.firstPass) savecatalogueuntildone(con, n.cat, n.cfg);
  }
  clearscreen(con, 1);
  placecursor(con);  // the direct modes show the cleared screen
  setrawmode(con, n.cfg.rawState, n.cfg.rawMode != 0, 2);
  return 0;
}

}  // namespace dlr
