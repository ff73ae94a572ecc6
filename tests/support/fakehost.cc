/*
 * Lets programs under test work on the real disk and media while the test scripts the keys,
 * captures the screen and chooses the failures. Opened and created files, and those of an extract
 * folder, are wrapped in LimitedStream, so their writes count against the one limit of the
 * FakeFiles object. Drive states and media answers are looked up first in maps the test fills, and
 * a name without an entry goes to the real layer.
 */
#include "tests/support/fakehost.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/platform/extractfolder.h"
#include "common/platform/files.h"
#include "common/terminal/screenfit.h"

namespace dlr {

// The cast keeps bytes above 7Fh positive: E1h comes back as 225. endofinput must not return,
// since the next line reads the script at pos.
int FakeKeyboard::readchar() {
  if (pos >= script.size()) endofinput(host);
  return static_cast<uint8_t>(script[pos++]);
}

// A 03h byte next in the script is taken out here and raises the break flag, as Ctrl-C would. Read
// by readchar without a status call before it, it comes back as a plain 3.
bool FakeKeyboard::keystatus() {
  if (pos < script.size() && script[pos] == 0x03) {
    ++pos;
    host.breakflag = true;
  }
  return pos < script.size();
}

// Throws away the rest of the script, so keys meant for after a flush must be given by a new
// type().
void FakeKeyboard::flushinput() {
  ++flushes;
  pos = script.size();
}

// Copies the cells, 160 bytes a row (4000 for 25 rows), so the test can look at them after the
// program has changed its buffer.
void FakeDisplay::frame(const VideoFrame& f) {
  ++frames;
  lastframe.assign(reinterpret_cast<const char*>(f.cells), static_cast<size_t>(f.rows) * 160);
  lastcursor = f.cursorCell;
}

int FakeDisplay::screenrows(int configured) { return screenrowsfor(configured, rows, columns); }

// Goes through control(), so the CR LF shows up in bytes and controlbytes but not in textbytes.
void FakeDisplay::linewrap() {
  ++wraps;
  if (terminal) control("\r\n");
}

void FakeDisplay::clearing(const VideoFrame& f) {
  lastcleared.assign(reinterpret_cast<const char*>(f.cells), static_cast<size_t>(f.rows) * 160);
}

void FakeDisplay::shadow(const VideoFrame& f) {
  ++shadows;
  lastshadow.assign(reinterpret_cast<const char*>(f.cells), static_cast<size_t>(f.rows) * 160);
  lastshadowcursor = f.cursorCell;
  lastshadowattribute = f.attribute;
}

// The lookup keeps a reference to the host, which must therefore outlive these files.
FakeFiles::FakeFiles(Host& h) : FakeFiles([&h](const std::string& n) { return h.getenv(n); }) {}

FakeFiles::FakeFiles(EnvLookup env) : real(makehostfiles(std::move(env))) {}

std::unique_ptr<Stream> FakeFiles::open(const std::string& name, OpenMode mode) {
  auto s = real->open(name, mode);
  // A failed open is passed on as null, not wrapped.
  if (!s) return s;
  return std::make_unique<LimitedStream>(std::move(s), *this);
}

// The letter is made upper case, so "b:x.txt" finds the entry under 'B' and an entry under 'b' is
// never found.
std::optional<DriveState> DriveStates::setfor(const std::string& name) const {
  char letter = 'C';
  if (name.size() >= 2 && name[1] == ':')
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  auto it = drives.find(letter);
  if (it == drives.end()) return std::nullopt;
  return it->second;
}

DriveState FakeFiles::drivestate(const std::string& name) {
  if (std::optional<DriveState> set = setfor(name)) return *set;
  return real->drivestate(name);
}

bool FakeFiles::readdirectory(const std::string& name) {
  // A set state decides alone; the real directory is not looked at.
  if (std::optional<DriveState> set = setfor(name)) return *set == DriveState::Ready;
  return real->readdirectory(name);
}

std::unique_ptr<Stream> FakeFiles::createnew(const std::string& path, const PathStatus* like,
                                             bool& existed) {
  auto s = real->createnew(path, like, existed);
  if (!s) return s;
  return std::make_unique<LimitedStream>(std::move(s), *this);
}

namespace {

// The real extract folder, the streams of its files limited as the fake's
// disk is.
class LimitedExtractFolder : public ExtractFolder {
 public:
  LimitedExtractFolder(std::unique_ptr<ExtractFolder> real, FakeFiles& files)
      : real(std::move(real)), files(files) {}
  PlaceStatus begin(const std::vector<std::string>& folders, const std::string& name,
                    std::unique_ptr<Stream>& out) override {
    PlaceStatus s = real->begin(folders, name, out);
    // Only Done is taken to bring a stream; with another status out stays as the real folder left
    // it.
    if (s == PlaceStatus::Done) out = std::make_unique<LimitedStream>(std::move(out), files);
    return s;
  }
  PlaceStatus finish(std::unique_ptr<Stream> out,
                     const std::optional<DateTime>& modified) override {
    // The real folder gets the wrapper back, not the stream it handed out, so it can use it only
    // through the Stream interface.
    return real->finish(std::move(out), modified);
  }
  void abandon() override { real->abandon(); }
  std::string reason() const override { return real->reason(); }

 private:
  std::unique_ptr<ExtractFolder> real;
  FakeFiles& files;
};

}  // namespace

std::unique_ptr<ExtractFolder> FakeCommandHost::extractfolder(const std::string& dir,
                                                              std::string* error) {
  std::unique_ptr<ExtractFolder> real = openextractfolder(dir, error);
  if (!real) return real;
  return std::make_unique<LimitedExtractFolder>(std::move(real), disk);
}

// An entry in unstattable wins over one in sizes, and sizes changes files only.
MediaEntry FakeMedia::stat(const std::string& path, std::string* error) {
  if (auto it = unstattable.find(path); it != unstattable.end()) {
    *error = it->second;
    return {};
  }
  MediaEntry e = real->stat(path, error);
  if (auto it = sizes.find(path); it != sizes.end() && e.kind == MediaKind::File)
    e.size = it->second;
  return e;
}

bool FakeMedia::list(const std::string& dir, std::vector<MediaName>& out, std::string* error) {
  if (auto it = unreadable.find(dir); it != unreadable.end()) {
    *error = it->second;
    return false;
  }
  if (!real->list(dir, out, error)) return false;
  for (MediaName& m : out) {
    // The maps are searched by this exact spelling: listing "/m" finds an entry "/m/A", but
    // listing "/m/" looks for "/m//A".
    std::string path = dir + "/" + m.name;
    if (auto it = unstattable.find(path); it != unstattable.end()) {
      m.entry = {};
      m.error = it->second;
    }
    if (auto it = sizes.find(path); it != sizes.end() && m.entry.kind == MediaKind::File)
      m.entry.size = it->second;
  }
  return true;
}

std::unique_ptr<ImageBytes> FakeMedia::openimage(const std::string& path, std::string* error) {
  if (auto it = unreadable.find(path); it != unreadable.end()) {
    *error = it->second;
    return nullptr;
  }
  return real->openimage(path, error);
}

bool FakeMedia::space(const std::string& path, SpaceFigures& out, std::string* error) {
  if (auto it = mounts.find(path); it != mounts.end()) {
    out = it->second;
    return true;
  }
  return real->space(path, out, error);
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "dlrtest.XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so it needs a writable buffer ending in NUL.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) std::abort();
  dir = buf.data();
}

TempDir::~TempDir() {
  // With an error code remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void TempDir::write(const std::string& name, const std::string& content) const {
  std::ofstream f(path(name), std::ios::binary);
  f << content;
}

// An empty file gives an empty string, which differs from none. Binary mode here and in write()
// keeps CR LF as it is.
std::optional<std::string> TempDir::read(const std::string& name) const {
  std::ifstream f(path(name), std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::vector<std::string> TempDir::names() const {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    out.push_back(e.path().filename().string());
  // The iterator gives names in no fixed order; sorting lets a test compare the whole list.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace dlr
