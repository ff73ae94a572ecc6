// The host services the programs run on: keyboard, screen, files, clock,
// memory, environment, break flag and process exit. Everything above this
// folder reaches Linux only through these interfaces; the tests use the
// doubles of fake_host.h.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dlr {

/// A byte stream on a file, a device or the screen, with an error indicator
/// in the manner of C stdio. Text-mode streams write CR LF for every LF and,
/// when reading, drop a CR before LF and end at a Ctrl-Z byte.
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
  /// Flushes buffered output to the device; false on failure.
  virtual bool flush() = 0;
  /// Flushes and closes; false when a buffered write or the close failed.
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
  std::basic_string_view<uint8_t> buffered() const { return {ahead, static_cast<size_t>(aheadEnd - ahead)}; }
  void skip(size_t n) { ahead += std::min(n, static_cast<size_t>(aheadEnd - ahead)); }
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

/// A stream over bytes in memory (tests, and the fuzz targets). Writing
/// fails once `limit` bytes are held, the way a full disk does.
class MemoryStream : public Stream {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::string content) : data(std::move(content)) {}
  int getbyte() override;
  size_t read(void* buf, size_t n) override;
  size_t write(const void* buf, size_t n) override;
  bool error() const override { return failed; }
  void clearerror() override { failed = false; }
  bool flush() override { return !failed; }
  bool close() override { return !failed; }

  std::string data;
  size_t pos = 0;
  size_t limit = SIZE_MAX;
  bool failed = false;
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
  /// A new empty file, opened WriteBinary, in the directory of target, for
  /// a save that must not destroy the old file; tempname receives its name.
  /// Null when it cannot be created.
  virtual std::unique_ptr<Stream> createtemp(const std::string& target, std::string& tempname) = 0;
  /// Puts the closed temporary file in place of target: its data reach the
  /// disk, then it takes the target's name in one step. False on failure,
  /// the target then as it was and the temporary file still there.
  virtual bool replace(const std::string& tempname, const std::string& target) = 0;
};

/// The keyboard as DOS function 07h reads it: one character at a time, no
/// echo; an extended key arrives as 0 followed by its scan code.
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  /// Next character 0-255. End of input ends the program with status 1.
  virtual int readchar() = 0;
  /// Keyboard status (function 0Bh): true when a character is waiting. A
  /// pending Ctrl-C is taken out of the input and raises the break.
  virtual bool keystatus() = 0;
  /// Discards the type-ahead (function 0Ch).
  virtual void flushinput() = 0;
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
};

struct DateTime {
  int year = 1988, month = 1, day = 1;  // full year
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  int weekday = 0;  // 0 Sunday
};

/// All host services of one program run.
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
  /// Raises the break flag as a Ctrl-C does (one typed at "--More--"). The
  /// real one is in breakflag.cc.
  virtual void raisebreak();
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
  /// started. The real one is in shell.cc.
  virtual int runshell();
  /// The printer "PRN": the file or device DLRPRN names, opened for
  /// appending, else a pipe to the spooler `lp`; text mode (LF as CR LF).
  /// Null when neither can be opened; then `why` tells what the user can do
  /// about it, or stays empty. close() is false when the spooler failed,
  /// and complaint() then holds its first line of complaint. The real one
  /// is in printer.cc.
  virtual std::unique_ptr<Stream> openprinter(std::string& why);
};

/// Environment lookup as the host's file layer sees it (DLR_DRIVE_X).
using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

/// The host's real file layer: DOS-style names resolved on the Linux file
/// system, drives mapped through the environment.
std::unique_ptr<Files> makehostfiles(EnvLookup env);

/// The banner pause of the start-ups: reads the clock, sleeping between
/// readings, until the seconds value has shown `changes` different values
/// (the first reading counts), and returns the last reading. Gives up after
/// `changes` seconds on a clock that stands still.
DateTime bannerpause(Host& host, int changes);

/// Answers --help (the usage text) and --version (the version text) on
/// standard output, before anything touches the terminal. True when one of
/// the words was answered and the program is to end with status 0.
bool answerinfo(int argc, char** argv, std::string_view usage, std::string_view version);

/// The real host on the process's terminal. Puts standard input into raw
/// mode when it is a terminal and installs the signal handlers that restore
/// it on every way out; takes a terminal on standard output as the screen
/// (cleared, its scrolling region set to the screen's rows).
std::unique_ptr<Host> makerealhost();

}  // namespace dlr
