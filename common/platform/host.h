// The host services the programs run on: keyboard, screen, files, clock,
// memory, environment, break flag and process exit, as interfaces and the
// plain records they pass, nothing else. Everything above this folder and
// common/terminal/ reaches Linux only through them; the real services are
// made by files.h, commandhost.h and common/terminal/realhost.h, and the
// tests use the doubles of tests/support/fakehost.h.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dlr {

class ExtractFolder;
class Host;
class Media;

/// A byte stream on a file, a device or the screen, with an error indicator
/// in the manner of C stdio. Text-mode streams (a TextStream over a binary
/// one, textstream.h) write CR LF for every LF and, when reading, drop a CR
/// before LF and end at a Ctrl-Z byte.
class Stream {
 public:
  virtual ~Stream() = default;
  /// Next byte 0-255, or -1 at end of file or on a read error.
  virtual int getbyte() = 0;
  /// Reads up to n bytes; returns how many were read.
  virtual size_t read(void* buf, size_t n) = 0;
  /// Writes n bytes; returns how many were written. A short count sets the
  /// error indicator.
  virtual size_t write(const void* buf, size_t n) = 0;
  /// True once a write (or a read) failed since the last clearerror.
  virtual bool error() const = 0;
  virtual void clearerror() = 0;
  /// Flushes buffered output to the device; false when a write failed, now
  /// or before (the error indicator is then set).
  virtual bool flush() = 0;
  /// flush, then the bytes are made durable on the device (fsync) where the
  /// stream is a file; false when a write or the sync failed.
  virtual bool sync() { return flush(); }
  /// Flushes and closes; false when a buffered write or the close failed.
  /// A caller that tells a failed write from a failed close flushes first:
  /// after a flush that succeeded, false means the close itself failed.
  /// Closing twice is harmless.
  virtual bool close() = 0;
  /// After a failure: what the device itself said about it (the spooler's
  /// first line of complaint), one line in code page 437; empty when it
  /// said nothing.
  virtual std::string complaint() const { return {}; }

  /// write, copied straight into the stream's write buffer while it has
  /// room: the writers of many short records use it.
  size_t put(const void* buf, size_t n) {
    if (n == 0 || n > static_cast<size_t>(roomEnd - room)) return write(buf, n);
    std::memcpy(room, buf, n);
    room += n;
    return n;
  }
  bool putbyte(uint8_t b) {
    if (room == roomEnd) return write(&b, 1) == 1;
    *room++ = b;
    return true;
  }
  bool puttext(std::string_view s) { return put(s.data(), s.size()) == s.size(); }
  /// getbyte, served straight from the stream's read buffer while it holds
  /// bytes: the readers that go byte by byte through a large file use it.
  int nextbyte() { return ahead < aheadEnd ? *ahead++ : getbyte(); }
  /// The buffered bytes nextbyte hands out next without a call (often
  /// none), and the step past n of them.
  std::basic_string_view<uint8_t> buffered() const {
    return {ahead, static_cast<size_t>(aheadEnd - ahead)};
  }
  void skip(size_t n) { ahead += std::min(n, static_cast<size_t>(aheadEnd - ahead)); }
  /// The free bytes of the write buffer that put fills without a call
  /// (often none), and the claim of the first n of them (at most as many as
  /// there are), which the caller fills itself: they are written as put
  /// would have written them.
  size_t roomleft() const { return static_cast<size_t>(roomEnd - room); }
  uint8_t* claim(size_t n) {
    uint8_t* at = room;
    room += std::min(n, roomleft());
    return at;
  }
  /// read, served straight from the read buffer when it holds all n bytes.
  size_t get(void* buf, size_t n) {
    if (n == 0 || n > static_cast<size_t>(aheadEnd - ahead)) return read(buf, n);
    std::memcpy(buf, ahead, n);
    ahead += n;
    return n;
  }

 protected:
  /// Buffered input that nextbyte takes without a call. A stream that sets
  /// it hands out these bytes first, from getbyte and read as well; one that
  /// translates what it reads (text mode) leaves it empty.
  const uint8_t* ahead = nullptr;
  const uint8_t* aheadEnd = nullptr;
  /// Free space of the write buffer that put and putbyte fill without a
  /// call. A stream that sets it takes these bytes as written, in order
  /// before those of its next write; one that must see every byte (text
  /// mode, a device) leaves it empty, and so does one that has failed.
  uint8_t* room = nullptr;
  uint8_t* roomEnd = nullptr;
};

enum class OpenMode {
  ReadBinary,   // existing file, bytes unchanged
  WriteBinary,  // created or truncated, bytes unchanged
  ReadText,     // CR before LF dropped, Ctrl-Z ends the file
  WriteText,    // created or truncated, LF written as CR LF
  AppendText,   // as WriteText, added at the end of an existing file
};

/// What a drive readiness query found (the free-space call of DOS).
enum class DriveState {
  Ready,
  NoSuchDrive,    // DOS answered 0xFFFF: "Invalid drive mode letter"
  CriticalError,  // the drive's directory is missing or unreadable
};

/// What the file system tells of a host path, the path itself when it is a
/// symbolic link (lstat).
struct PathStatus {
  bool exists = false;
  bool symlink = false;
  bool regular = false;
  bool directory = false;
  uint32_t mode = 0;  // permission bits, 07777
  uint32_t owner = 0, group = 0;
  /// The user may write it (for a directory: create and remove names in it).
  bool writable = false;
  /// The user owns it, or may act as its owner (root): in a folder with the
  /// sticky bit (mode 01000) only such a user may remove or replace a name.
  bool owned = false;
};

/// How a hard link came out: Unsupported where the file system has none.
enum class LinkResult { Linked, Exists, Unsupported, Failed };

/// File access by DOS-style names: "X:" drive letters mapped by DLR_DRIVE_X,
/// '\' and '/' both separators, components matched case-insensitively.
class Files {
 public:
  virtual ~Files() = default;
  /// Opens the named file; null when it cannot be opened.
  virtual std::unique_ptr<Stream> open(const std::string& name, OpenMode mode) = 0;
  /// True when a file of that name can be opened for reading.
  virtual bool exists(const std::string& name) = 0;
  virtual bool remove(const std::string& name) = 0;
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  /// The host path a DOS-style name stands for; none when its drive does not
  /// exist.
  virtual std::optional<std::string> hostpath(const std::string& name) = 0;
  /// Readiness of the drive of a name (the current drive C when it has no
  /// drive letter), from the free-space query of its directory.
  virtual DriveState drivestate(const std::string& name) = 0;
  /// DOS disk reset: our own buffered output reaches the files.
  virtual void diskreset() = 0;
  /// Reads the directory of the drive of a name (readychk); false when the
  /// drive does not exist or its directory cannot be read.
  virtual bool readdirectory(const std::string& name) = 0;

  // The single steps that Replacement is made of, on host paths. Programs
  // use it, never these.

  /// What the path is; exists false when there is nothing of that name.
  virtual PathStatus pathstatus(const std::string& path) = 0;
  /// The text of a symbolic link; none when the path is no link.
  virtual std::optional<std::string> readsymlink(const std::string& path) = 0;
  /// A new file, opened WriteBinary, that did not exist before under any
  /// kind (a dangling symbolic link counts as existing). With `like` it
  /// gets like's permission bits and owner and group where the user may set
  /// them; otherwise those a newly created file gets. The file is held with
  /// an advisory lock (flock) from before anyone else can take it until the
  /// stream is destroyed (its close keeps the lock), so that no other
  /// process's removeunlocked takes it. Null when it cannot be created;
  /// `existed` then tells whether the name was taken (or the file was
  /// taken away before it was locked: another name will do).
  virtual std::unique_ptr<Stream> createnew(const std::string& path, const PathStatus* like,
                                            bool& existed) = 0;
  /// A second name `to` for the file `from`; never replaces `to`.
  virtual LinkResult linkpath(const std::string& from, const std::string& to) = 0;
  /// Renames in one step, replacing what `to` named; false on failure,
  /// both names then as they were.
  virtual bool renamepath(const std::string& from, const std::string& to) = 0;
  /// Renames in one step only while nothing has the name `to`: Linked
  /// when renamed, Exists when `to` was taken (both then as they were),
  /// Unsupported where the file system cannot tell.
  virtual LinkResult renamenew(const std::string& from, const std::string& to) = 0;
  virtual bool removepath(const std::string& path) = 0;
  /// The names in a folder, "." and ".." left out; none when it cannot be
  /// read.
  virtual std::vector<std::string> listnames(const std::string& dir) = 0;
  /// Removes a stale temporary file: a regular file with no other name
  /// that no process holds locked. False, the file kept, for anything else
  /// (locked, linked, no regular file, gone, or not the user's to remove).
  virtual bool removeunlocked(const std::string& path) = 0;
  /// The names changed in the directory reach the disk (fsync).
  virtual bool syncdirectory(const std::string& dir) = 0;
};

/// The keyboard as DOS function 07h reads it: one character at a time, no
/// echo; an extended key arrives as 0 followed by its scan code.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  /// Next character 0-255. End of input ends the program with status 1,
  /// after `atend`.
  virtual int readchar() = 0;
  /// Keyboard status (function 0Bh): true when a character is waiting. A
  /// pending Ctrl-C is taken out of the input and raises the break.
  virtual bool keystatus() = 0;
  /// Discards the type-ahead (function 0Ch).
  virtual void flushinput() = 0;

  /// Run once when input ends, just before the program ends: where a
  /// program tells the user so (DLRJOIN). Nothing by default.
  std::function<void()> atend;

 protected:
  /// At the end of input: atend, then the end of the program through the
  /// host with status 1.
  [[noreturn]] void endofinput(Host& host);
};

/// The screen model the renderer shows: `rows` x 80 cells of (character,
/// attribute) and the cursor cell (in the direct modes the CRT
/// controller's).
struct VideoFrame {
  const uint8_t* cells = nullptr;  // rows * 160 bytes
  int rows = 25;
  uint16_t cursorCell = 0;  // cursorOffset / 2 as programmed into the CRT controller
  bool monochrome = false;  // MDA attribute rules instead of colour
  /// DOS-call mode: the attribute the Console's output is written in now.
  uint8_t attribute = 0x07;
};

/// The terminal as the Console's screen.
class Display {
 public:
  virtual ~Display() = default;
  /// Data bytes in code page 437: every byte is shown as its glyph, control
  /// bytes included, so nothing from data acts on the terminal.
  virtual void text(std::string_view bytes) = 0;
  /// DOS-call mode: data bytes written on one row from `column` on, none
  /// past its 80th column. A terminal narrower than that shows those that
  /// fit on it.
  virtual void rowtext(std::string_view bytes, int column) {
    (void)column;
    text(bytes);
  }
  /// Bytes the Console itself means as controls: CR, LF, BS, BEL and the
  /// escape sequences it generates. Sent unchanged.
  virtual void control(std::string_view bytes) = 0;
  /// Draws the direct-video buffer: only the cells changed since the last
  /// frame, then the cursor; every cell when the screen was disturbed
  /// (a resize, a resume, a shell).
  virtual void frame(const VideoFrame& f) = 0;
  /// DOS-call mode: the screen as the Console's own output has drawn it
  /// (its shadow). Nothing is sent unless the screen was disturbed; then
  /// it is repainted from f, and DOS calls go on from its cursor in its
  /// attribute.
  virtual void shadow(const VideoFrame& f) = 0;
  /// Sends everything buffered to the terminal.
  virtual void flush() = 0;
  /// The rows the screen has for a configuration of `configured` rows: the
  /// configured count, or fewer on a smaller terminal (taken again after
  /// every resize).
  virtual int screenrows(int configured) { return configured; }
  /// DOS-call mode: the Console's output has filled the 80th column of a
  /// row. A terminal then moves its cursor on to the start of the next row
  /// (scrolling at the bottom), as the DOS console did; nothing is sent
  /// anywhere else.
  virtual void linewrap() {}
  /// The Console is about to clear the whole screen, which shows `f` now.
  /// A terminal keeps it: the last screen before the clear at exit goes to
  /// its scrollback.
  virtual void clearing(const VideoFrame& f) { (void)f; }
};

struct DateTime {
  int year = 1988, month = 1, day = 1;  // full year
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  int weekday = 0;  // 0 Sunday
};

/// All host services of one program run: an interface only. The real
/// hosts are in realhost.cc and commandhost.cc, the doubles in
/// tests/support/fakehost.h.
class Host {
 public:
  virtual ~Host() = default;
  virtual Keyboard& keyboard() = 0;
  virtual Display& display() = 0;
  virtual Files& files() = 0;
  /// The standard output as a report stream (text shown on the screen).
  virtual Stream& standardoutput() = 0;
  virtual DateTime now() = 0;
  virtual void sleepms(int ms) = 0;
  /// Bytes of memory available to the program (MemAvailable).
  virtual uint64_t availablememory() = 0;
  virtual std::optional<std::string> getenv(const std::string& name) = 0;
  /// The break flag: raised by SIGINT and by a polled Ctrl-C.
  virtual bool breakraised() = 0;
  virtual void clearbreak() = 0;
  /// Raises the break flag as a Ctrl-C does (one typed at "--More--").
  virtual void raisebreak() = 0;
  /// Flushes the screen, puts the terminal back as it was found and ends the
  /// process with the status.
  [[noreturn]] virtual void exitprogram(int status) = 0;
  /// Hands the terminal to another program (the DOS shell): the screen
  /// flushed and reset (default attributes, whole-screen scrolling, cursor
  /// shown), the mode found at start put back.
  virtual void suspendterminal() = 0;
  /// Raw mode and the screen's scrolling region again after
  /// suspendterminal; the next frame repaints every cell.
  virtual void resumeterminal() = 0;
  /// The DOS shell: the interpreter named by COMSPEC, else SHELL, else
  /// /bin/sh, interactive on the terminal (suspended while it runs) until
  /// the user leaves it. Returns 0 when it ran, 1 when it could not be
  /// started.
  virtual int runshell() = 0;
  /// The printer "PRN": the file or device DLRPRN names, opened for
  /// appending, else a pipe to the spooler `lp`; text mode (LF as CR LF).
  /// Null when neither can be opened; then `why` tells what the user can do
  /// about it, or stays empty. close() is false when the spooler failed,
  /// and complaint() then holds its first line of complaint.
  virtual std::unique_ptr<Stream> openprinter(std::string& why) = 0;
};

inline void Keyboard::endofinput(Host& host) {
  if (std::function<void()> tell = std::exchange(atend, nullptr)) tell();
  host.exitprogram(1);
  std::abort();  // not reached: the compiler cannot see that through the interface
}

/// The host of the command-line programs (DLRSCAN, DLRFIND): files, clock,
/// memory and environment as the interactive programs have them, but no
/// terminal mode is touched, the keyboard is at its end at once and the
/// display shows nothing; output and messages go to standard output and
/// standard error.
class CommandHost : public Host {
 public:
  /// Standard error, for messages.
  virtual Stream& standarderror() = 0;
  /// True when standard output is a terminal (not a pipe or a file).
  virtual bool outputisterminal() = 0;
  /// Image files, block devices and folders as media to catalogue.
  virtual Media& media() = 0;
  /// The folder at the host path `dir` that files are copied out into
  /// (extractfolder.h), made when it does not exist; null with *error set
  /// when it cannot be opened or made.
  virtual std::unique_ptr<ExtractFolder> extractfolder(const std::string& dir,
                                                       std::string* error) = 0;
};

}  // namespace dlr
