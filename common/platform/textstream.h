// Text mode, as DOS had it, over any binary stream: report files and the
// printer get CR LF for every line end; the printer definition and comment
// files are read with a CR before LF dropped, to a Ctrl-Z byte.
#pragma once

#include <memory>
#include <string>

#include "common/platform/host.h"

namespace dlr {

/// A text-mode stream over a binary one: every LF written goes out as
/// CR LF; reading drops a CR that comes before LF and ends at a Ctrl-Z
/// byte. The binary stream does the buffering, and its failures are the
/// text stream's. Binary streams never pass through one.
///
/// Reading, the bytes the binary stream has buffered up to its next CR or
/// Ctrl-Z need no translation: they are the text stream's read-ahead
/// window, so nextbyte takes them without a call.
class TextStream : public Stream {
 public:
  explicit TextStream(std::unique_ptr<Stream> binary) : inner(std::move(binary)) {}
  int getbyte() override;
  size_t read(void* buf, size_t n) override;
  /// Returns n, or how many of the n bytes went out whole when the binary
  /// stream failed.
  size_t write(const void* buf, size_t n) override;
  bool error() const override { return inner->error(); }
  void clearerror() override { inner->clearerror(); }
  bool flush() override { return inner->flush(); }
  bool sync() override { return inner->sync(); }
  bool close() override { return inner->close(); }
  std::string complaint() const override { return inner->complaint(); }

 private:
  /// Takes the bytes handed out of the window from the binary stream and
  /// closes the window.
  void settle();
  /// Opens the window on the binary stream's buffered bytes.
  void openwindow();

  std::unique_ptr<Stream> inner;
  const uint8_t* window = nullptr;  // where the open window began
  int held = -1;                    // the byte read after a CR that was no LF, not handed out yet
  bool atend = false;               // a Ctrl-Z was read
};

/// True for ReadText, WriteText and AppendText.
bool textmode(OpenMode mode);

/// The stream to hand out for a file opened in `mode`: the binary stream
/// itself, or a TextStream over it for a text mode; null for null.
std::unique_ptr<Stream> inmode(std::unique_ptr<Stream> binary, OpenMode mode);

}  // namespace dlr
