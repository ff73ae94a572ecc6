/*
 * Drives a host for tests: keys come from a script, video frames are copied so they can be
 * inspected, and files go to the real layer with faults laid over it. Streams from open and
 * createnew draw on one write budget held in FakeFiles, and a drive listed in `drives` answers
 * from that table instead of the disk. The real layer looks up its drive mappings through
 * FakeHost's env.
 */
#include "common/platform/fake_host.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace dlr {

int FakeKeyboard::readchar() {
  // A script that has run out ends the program, so code waiting for one key too many cannot hang a
  // test. The read below needs exitprogram not to return.
  if (pos >= script.size()) host.exitprogram(1);
  return static_cast<uint8_t>(script[pos++]);
}

bool FakeKeyboard::keystatus() {
  // A 0x03 next in line is consumed here and becomes the break flag, one per call: with 0x03 and
  // then 'A' left, the flag is set and the result is still true for the 'A'.
  if (pos < script.size() && script[pos] == 0x03) {
    ++pos;
    host.breakflag = true;
  }
  return pos < script.size();
}

void FakeKeyboard::flushinput() {
  ++flushes;
  pos = script.size();
}

void FakeDisplay::frame(const VideoFrame& f) {
  ++frames;
  lastframe.assign(reinterpret_cast<const char*>(f.cells), static_cast<size_t>(f.rows) * 160);
  lastcursor = f.cursorCell;
}

void FakeDisplay::shadow(const VideoFrame& f) {
  ++shadows;
  lastshadow.assign(reinterpret_cast<const char*>(f.cells), static_cast<size_t>(f.rows) * 160);
  lastshadowcursor = f.cursorCell;
  lastshadowattribute = f.attribute;
}

namespace {

// Counts bytes against the fake's write limit before passing them on.
class LimitedStream : public Stream {
 public:
  LimitedStream(std::unique_ptr<Stream> s, FakeFiles& f) : inner(std::move(s)), files(f) {}
  int getbyte() override { return inner->getbyte(); }
  size_t read(void* buf, size_t n) override { return inner->read(buf, n); }
  size_t write(const void* buf, size_t n) override {
    // The budget runs across streams: with a limit of 3 and nothing written yet, four bytes find
    // room for 3, and the short count sets failed. The comparison keeps the subtraction from
    // wrapping when a test lowers the limit below what is already written.
    size_t room = files.written < files.writelimit ? files.writelimit - files.written : 0;
    size_t put = inner->write(buf, std::min(n, room));
    files.written += put;
    if (put < n) failed = true;
    return put;
  }
  bool error() const override { return failed || inner->error(); }
  void clearerror() override {
    failed = false;
    inner->clearerror();
  }
  bool flush() override { return inner->flush() && !failed; }
  bool sync() override { return inner->sync() && !failed; }
  // The inner stream is closed first, whatever failed says, so its buffered bytes still reach the
  // disk.
  bool close() override { return inner->close() && !failed; }

 private:
  std::unique_ptr<Stream> inner;
  FakeFiles& files;
  bool failed = false;
};

}  // namespace

FakeFiles::FakeFiles(FakeHost& h)
    : real(makehostfiles([&h](const std::string& n) { return h.getenv(n); })) {}

std::unique_ptr<Stream> FakeFiles::open(const std::string& name, OpenMode mode) {
  auto s = real->open(name, mode);
  if (!s) return s;
  return std::make_unique<LimitedStream>(std::move(s), *this);
}

namespace {

char driveof(const std::string& name) {
  if (name.size() >= 2 && name[1] == ':') return static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  // Names without a drive count as C, so an entry for 'C' also governs plain and absolute names.
  return 'C';
}

}  // namespace

DriveState FakeFiles::drivestate(const std::string& name) {
  auto it = drives.find(driveof(name));
  if (it != drives.end()) return it->second;
  return real->drivestate(name);
}

bool FakeFiles::readdirectory(const std::string& name) {
  auto it = drives.find(driveof(name));
  if (it != drives.end()) return it->second == DriveState::Ready;
  return real->readdirectory(name);
}

std::unique_ptr<Stream> FakeFiles::createnew(const std::string& path, const PathStatus* like, bool& existed) {
  auto s = real->createnew(path, like, existed);
  if (!s) return s;
  return std::make_unique<LimitedStream>(std::move(s), *this);
}

FakeHost::FakeHost() {}

std::optional<std::string> FakeHost::getenv(const std::string& name) {
  auto it = env.find(name);
  if (it == env.end()) return std::nullopt;
  return it->second;
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "dlrtest.XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer with its own terminating
  // zero.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) std::abort();
  dir = buf.data();
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void TempDir::write(const std::string& name, const std::string& content) const {
  std::ofstream f(path(name), std::ios::binary);
  f << content;
}

std::optional<std::string> TempDir::read(const std::string& name) const {
  std::ifstream f(path(name), std::ios::binary);
  // A missing file gives no value, while an empty one gives an empty string.
  if (!f) return std::nullopt;
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

}  // namespace dlr
