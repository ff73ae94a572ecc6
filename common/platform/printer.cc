// The printer "PRN" on the host: the file or device that DLRPRN names,
// opened for appending, or else the standard input of the spooler `lp`.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "common/platform/realservices.h"
#include "common/platform/textstream.h"
#include "common/util/cp437.h"

namespace dlr {

namespace {

constexpr size_t BufferSize = 4096;

// The complaint is shown on one screen line, before " - hit any key".
constexpr size_t ComplaintWidth = 64;

constexpr std::string_view NotFound =
    "lp: command not found; DLRPRN can name a printer file or device";
constexpr std::string_view NotStarted =
    "lp cannot be started; DLRPRN can name a printer file or device";

/// An unnamed temporary file for the spooler's complaints (a file rather
/// than a pipe, so that a spooler that says much can never block). -1 when
/// none can be made.
int complaintfile() {
  const char* dir = std::getenv("TMPDIR");
  std::string name = std::string(dir && *dir ? dir : "/tmp") + "/dlrlp.XXXXXX";
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

/// The first line with something on it, blanks around it trimmed, cut to
/// one screen line.
std::string firstline(std::string_view said) {
  while (!said.empty()) {
    size_t end = said.find('\n');
    std::string_view line = said.substr(0, end);
    size_t from = line.find_first_not_of(" \t\r");
    if (from != std::string_view::npos) {
      line = line.substr(from, line.find_last_not_of(" \t\r") + 1 - from);
      std::string shown = cp437fromutf8(line, Unmapped::Substitute).value();
      if (shown.size() > ComplaintWidth) shown.resize(ComplaintWidth);
      return shown;
    }
    if (end == std::string_view::npos) break;
    said.remove_prefix(end + 1);
  }
  return {};
}

/// Writes to the spooler with SIGPIPE held back, so that a spooler that
/// went away makes the write fail instead of ending the program.
ssize_t writepipe(int fd, const char* p, size_t n) {
  sigset_t pipeset, old;
  sigemptyset(&pipeset);
  sigaddset(&pipeset, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipeset, &old);
  ssize_t put;
  do put = ::write(fd, p, n);
  while (put < 0 && errno == EINTR);
  if (put < 0 && errno == EPIPE) {
    timespec none{};
    sigtimedwait(&pipeset, nullptr, &none);
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return put;
}

/// A binary stream into the spooler's standard input (the printer's text
/// mode is a TextStream over it). Closing ends the input and waits for the
/// spooler; it fails when the spooler did.
class SpoolerStream : public Stream {
 public:
  SpoolerStream(int fd, pid_t child, int errfd) : fd(fd), child(child), errfd(errfd) {
    buf.reserve(BufferSize);
  }
  ~SpoolerStream() override {
    close();
    if (errfd >= 0) ::close(errfd);
  }

  int getbyte() override { return -1; }
  size_t read(void*, size_t) override { return 0; }

  size_t write(const void* data, size_t n) override {
    if (fd < 0 || failed) {
      failed = true;
      return 0;
    }
    const auto* p = static_cast<const char*>(data);
    for (size_t done = 0; done < n;) {
      if (buf.size() == BufferSize && !flush()) return done;
      const size_t take = std::min(n - done, BufferSize - buf.size());
      buf.append(p + done, take);
      done += take;
    }
    return n;
  }

  bool error() const override { return failed; }
  void clearerror() override { failed = false; }

  bool flush() override {
    size_t done = 0;
    while (fd >= 0 && !failed && done < buf.size()) {
      ssize_t n = writepipe(fd, buf.data() + done, buf.size() - done);
      if (n <= 0)
        failed = true;
      else
        done += static_cast<size_t>(n);
    }
    buf.clear();
    return !failed;
  }

  bool close() override {
    if (fd < 0) return closed;
    bool ok = flush();
    ::close(fd);
    fd = -1;
    int status = 0;
    pid_t got;
    do got = waitpid(child, &status, 0);
    while (got < 0 && errno == EINTR);
    if (got != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      ok = false;
      said = whatitsaid();
      if (said.empty() && got == child)
        said = WIFEXITED(status) ? "lp ended with status " + std::to_string(WEXITSTATUS(status))
                                 : "lp was ended by signal " + std::to_string(WTERMSIG(status));
    }
    closed = ok;
    return ok;
  }

  std::string complaint() const override { return said; }

 private:
  std::string whatitsaid() const {
    if (errfd < 0 || lseek(errfd, 0, SEEK_SET) != 0) return {};
    char text[1024];
    ssize_t n;
    do n = ::read(errfd, text, sizeof text);
    while (n < 0 && errno == EINTR);
    return n > 0 ? firstline(std::string_view(text, static_cast<size_t>(n))) : std::string();
  }

  int fd;
  pid_t child;
  int errfd;
  std::string said;
  std::string buf;
  bool failed = false;
  bool closed = false;
};

void closeboth(int fds[2]) {
  ::close(fds[0]);
  ::close(fds[1]);
}

/// Starts `lp` reading a pipe, with no shell between. Its own output would
/// land on our screen: what it says goes to /dev/null, what it complains
/// of to a file kept for the message; how it ended tells whether the job
/// was taken. Null when it cannot be started, with why set.
std::unique_ptr<Stream> startspooler(std::string& why) {
  why = NotStarted;
  int data[2], report[2];
  if (pipe2(data, O_CLOEXEC) != 0) return nullptr;
  // The child writes its exec error here; a pipe closed without a word
  // means the exec succeeded.
  if (pipe2(report, O_CLOEXEC) != 0) {
    closeboth(data);
    return nullptr;
  }
  int errfd = complaintfile();
  pid_t pid = fork();
  if (pid < 0) {
    closeboth(data);
    closeboth(report);
    if (errfd >= 0) ::close(errfd);
    return nullptr;
  }
  if (pid == 0) {
    dup2(data[0], STDIN_FILENO);
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDOUT_FILENO);
    if (errfd >= 0)
      dup2(errfd, STDERR_FILENO);
    else if (null >= 0)
      dup2(null, STDERR_FILENO);
    char name[] = "lp";
    char* argv[] = {name, nullptr};
    execvp(name, argv);
    int err = errno;
    ssize_t told = ::write(report[1], &err, sizeof err);
    _exit(told > 0 ? 127 : 126);
  }
  ::close(data[0]);
  ::close(report[1]);
  int err = 0;
  ssize_t n;
  do n = ::read(report[0], &err, sizeof err);
  while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n != 0) {
    ::close(data[1]);
    if (errfd >= 0) ::close(errfd);
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof err) && err == ENOENT) why = NotFound;
    return nullptr;
  }
  why.clear();
  return std::make_unique<TextStream>(std::make_unique<SpoolerStream>(data[1], pid, errfd));
}

}  // namespace

std::unique_ptr<Stream> openhostprinter(Host& host, std::string& why) {
  why.clear();
  std::optional<std::string> device = host.getenv("DLRPRN");
  if (device && !device->empty()) return host.files().open(*device, OpenMode::AppendText);
  return startspooler(why);
}

}  // namespace dlr
