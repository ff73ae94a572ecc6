// Test doubles of the host services: a scripted keyboard, a captured screen
// and report stream, the real file layer with a write limit, a fixed clock
// and a settable environment, in the two fake hosts built on one base.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/platform/commandhost.h"
#include "common/platform/files.h"
#include "common/platform/host.h"
#include "common/platform/media.h"
#include "common/platform/memorystream.h"
#include "tests/support/limitedstream.h"

namespace dlr {

/// Thrown by the fake hosts' exitprogram so a test sees the exit status.
struct FakeExit {
  int status;
};

/// Keys in DOS form: each byte is one character of function 07h, so an
/// extended key is "\0" followed by its scan code. When the script runs
/// out, the program ends with status 1 (FakeExit{1}), as at end of input.
class FakeKeyboard : public Keyboard {
 public:
  explicit FakeKeyboard(class FakeHost& h) : host(h) {}
  int readchar() override;
  bool keystatus() override;
  void flushinput() override;
  /// The keys typed from now on: the script starts again with them.
  void type(std::string keys) {
    script = std::move(keys);
    pos = 0;
  }
  /// True when every key of the script has been read.
  bool allread() const { return pos == script.size(); }

  FakeHost& host;
  std::string script;
  size_t pos = 0;
  int flushes = 0;
};

/// Captures what reaches the terminal. `bytes` holds text and control
/// bytes in call order, unconverted, with the CR LF that a terminal's line
/// wrap sends (none with `terminal` false: standard output is a file);
/// `frames` counts direct-video frames and `lastframe` keeps a copy of the
/// last buffer shown; `shadows` counts the DOS-call shadows handed over,
/// `lastshadow` keeps the last; `lastcleared` is the screen as it was before
/// the last clear. The screen's rows follow a terminal of `rows` x
/// `columns` (0 rows: no size known, the configured rows stand).
class FakeDisplay : public Display {
 public:
  void text(std::string_view b) override {
    bytes.append(b);
    textbytes.append(b);
  }
  void control(std::string_view b) override {
    bytes.append(b);
    controlbytes.append(b);
  }
  void frame(const VideoFrame& f) override;
  void shadow(const VideoFrame& f) override;
  void flush() override { ++flushes; }
  int screenrows(int configured) override;
  void linewrap() override;
  void clearing(const VideoFrame& f) override;

  bool terminal = true;
  int rows = 0, columns = 80;
  std::string bytes, textbytes, controlbytes;
  std::string lastcleared;
  int wraps = 0;
  std::string lastframe;
  uint16_t lastcursor = 0;
  int frames = 0;
  std::string lastshadow;
  uint16_t lastshadowcursor = 0;
  uint8_t lastshadowattribute = 0;
  int shadows = 0;
  int flushes = 0;
};

/// Drive states a test sets by letter over what its files would answer,
/// and the disk resets asked for.
struct DriveStates {
  /// The state set for the drive of the name (C: without a letter).
  std::optional<DriveState> setfor(const std::string& name) const;

  std::map<char, DriveState> drives;  // overrides of drivestate by letter
  int resets = 0;
};

/// Files pass to the real file layer, for the tests that need the real
/// disk (names, modes, links, syncs); the streams it opens or creates count
/// their writes against its WriteLimit, so they fail once `writelimit`
/// bytes have been written in all (a full disk). `failrename` makes every
/// rename fail, `nolinks` answers hard links as a FAT file system does.
class FakeFiles : public Files, public WriteLimit, public DriveStates {
 public:
  /// Drives mapped through the host's environment.
  explicit FakeFiles(Host& h);
  /// Drives mapped through the given environment.
  explicit FakeFiles(EnvLookup env);
  std::unique_ptr<Stream> open(const std::string& name, OpenMode mode) override;
  bool exists(const std::string& name) override { return real->exists(name); }
  bool remove(const std::string& name) override { return real->remove(name); }
  bool rename(const std::string& from, const std::string& to) override {
    return !failrename && real->rename(from, to);
  }
  std::optional<std::string> hostpath(const std::string& name) override {
    return real->hostpath(name);
  }
  DriveState drivestate(const std::string& name) override;
  void diskreset() override { ++resets; }
  /// False for a drive that `drives` marks not Ready.
  bool readdirectory(const std::string& name) override;
  PathStatus pathstatus(const std::string& path) override { return real->pathstatus(path); }
  std::optional<std::string> readsymlink(const std::string& path) override {
    return real->readsymlink(path);
  }
  std::unique_ptr<Stream> createnew(const std::string& path, const PathStatus* like,
                                    bool& existed) override;
  LinkResult linkpath(const std::string& from, const std::string& to) override {
    return nolinks ? LinkResult::Unsupported : real->linkpath(from, to);
  }
  bool renamepath(const std::string& from, const std::string& to) override {
    return !failrename && real->renamepath(from, to);
  }
  LinkResult renamenew(const std::string& from, const std::string& to) override {
    return failrename ? LinkResult::Failed : real->renamenew(from, to);
  }
  bool removepath(const std::string& path) override { return real->removepath(path); }
  std::vector<std::string> listnames(const std::string& dir) override {
    return real->listnames(dir);
  }
  bool removeunlocked(const std::string& path) override { return real->removeunlocked(path); }
  bool syncdirectory(const std::string& dir) override { return real->syncdirectory(dir); }

  std::unique_ptr<Files> real;
  bool failrename = false;
  bool nolinks = false;
};

/// What the two fake hosts share: the real file layer with its write
/// limit (`disk`), the standard output captured in `out` (its writes
/// counted against `outlimit`, a full disk when a test sets it), a fixed
/// clock, the sleeps added up, a memory figure, a settable environment,
/// the terminal's hand-overs counted, and an exit that throws FakeExit.
/// `Interface` is Host or CommandHost.
template <class Interface>
class FakeHostBase : public Interface {
 public:
  Files& files() override { return disk; }
  Stream& standardoutput() override { return limitedout; }
  DateTime now() override { return clock; }
  void sleepms(int ms) override { slept += ms; }
  uint64_t availablememory() override { return memory; }
  std::optional<std::string> getenv(const std::string& name) override {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  }
  [[noreturn]] void exitprogram(int status) override { throw FakeExit{status}; }
  void suspendterminal() override { ++suspends; }
  void resumeterminal() override { ++resumes; }

  FakeFiles disk{*this};
  MemoryStream out;  // the standard output as a report stream
  WriteLimit outlimit;
  DateTime clock;
  int slept = 0;
  uint64_t memory = 1u << 30;
  std::map<std::string, std::string> env;
  int suspends = 0, resumes = 0;

 protected:
  explicit FakeHostBase(DateTime clock) : clock(clock) {}
  /// The printer as a file: the one DLRPRN names, through `files()`,
  /// opened for appending in text mode; none when DLRPRN names nothing.
  std::optional<std::unique_ptr<Stream>> openprinterfile() {
    std::optional<std::string> device = getenv("DLRPRN");
    if (!device || device->empty()) return std::nullopt;
    return this->files().open(*device, OpenMode::AppendText);
  }

 private:
  LimitedStream limitedout{out, outlimit};
};

/// The host of an interactive program in a test: keys typed from a script,
/// the screen captured, the break flag, the shells and the printer's jobs.
class FakeHost : public FakeHostBase<Host> {
 public:
  FakeHost() : FakeHostBase({1988, 3, 27, 14, 5, 9, 0, 0}) {}
  Keyboard& keyboard() override { return keys; }
  Display& display() override { return screen; }
  bool breakraised() override { return breakflag; }
  void clearbreak() override { breakflag = false; }
  void raisebreak() override { breakflag = true; }
  /// Counts the shells asked for; shellresult is what each returns.
  int runshell() override {
    ++shells;
    return shellresult;
  }
  /// With DLRPRN in `env`, the printer is that file (through `files()`),
  /// opened for appending in text mode; otherwise a spooler that adds each
  /// job's bytes, LF as CR LF, to `printed`. Null when `printerbroken`
  /// (why: `printerwhy`); close() is false when `spoolerfails`, with
  /// `spoolercomplaint` as the complaint.
  std::unique_ptr<Stream> openprinter(std::string& why) override;

  FakeKeyboard keys{*this};
  FakeDisplay screen;
  bool breakflag = false;
  int shells = 0;
  int shellresult = 0;
  std::string printed;
  bool printerbroken = false;
  std::string printerwhy;
  bool spoolerfails = false;
  std::string spoolercomplaint;
};

/// The host's real media, with what a test cannot make on its own disk:
/// paths that cannot be read, folders that are mount points, and sizes
/// larger than a test wants to write.
class FakeMedia : public Media {
 public:
  FakeMedia() : real(makehostmedia()) {}
  MediaEntry stat(const std::string& path, std::string* error) override;
  /// Entries named in `unstattable` are listed with that error; listing a
  /// folder named in `unreadable` fails with its reason.
  bool list(const std::string& dir, std::vector<MediaName>& out, std::string* error) override;
  /// Fails with the reason `unreadable` gives for the path.
  std::unique_ptr<ImageBytes> openimage(const std::string& path, std::string* error) override;
  bool ismountpoint(const std::string& dir) override {
    return mounts.count(dir) || real->ismountpoint(dir);
  }
  bool space(const std::string& path, SpaceFigures& out, std::string* error) override;
  std::string canonical(const std::string& path) override { return real->canonical(path); }

  std::unique_ptr<Media> real;
  std::map<std::string, std::string> unreadable;   // host path -> reason
  std::map<std::string, std::string> unstattable;  // host path -> reason
  std::map<std::string, SpaceFigures> mounts;      // mount points and their figures
  std::map<std::string, uint64_t> sizes;           // sizes stat reports instead
};

/// The host of a command-line program in a test: the real keyboard and
/// display of the command-line programs (nothing typed, nothing shown),
/// FakeMedia, and captured standard error besides what FakeHostBase has.
class FakeCommandHost : public FakeHostBase<CommandHost> {
 public:
  FakeCommandHost() : FakeHostBase({2026, 12, 25, 14, 5, 9, 0, 5}) {}
  Keyboard& keyboard() override { return keys; }
  Display& display() override { return screen; }
  Stream& standarderror() override { return err; }
  bool outputisterminal() override { return terminal; }
  Media& media() override { return sources; }
  /// The real folder, its files' writes counted against `disk`'s limit.
  std::unique_ptr<ExtractFolder> extractfolder(const std::string& dir, std::string* error) override;
  bool breakraised() override { return false; }
  void clearbreak() override {}
  void raisebreak() override {}
  /// No shell is started in a test.
  int runshell() override { return 1; }
  /// The file DLRPRN names, as FakeHost has it; no spooler otherwise.
  std::unique_ptr<Stream> openprinter(std::string& why) override;

  NoKeyboard keys{*this};
  NoDisplay screen;
  FakeMedia sources;
  MemoryStream err;
  bool terminal = false;
};

/// A fresh temporary directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  /// The host path of a name inside the directory.
  std::string path(const std::string& name) const { return dir + "/" + name; }
  void write(const std::string& name, const std::string& content) const;
  /// Whole content of a file; none when it does not exist.
  std::optional<std::string> read(const std::string& name) const;
  /// The names in the directory, sorted.
  std::vector<std::string> names() const;

  std::string dir;
};

}  // namespace dlr
