// The printer "PRN" on the host: the file or device that DLRPRN names,
// opened for appending, or else the standard input of the spooler `lp`.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/platform/host.h"

namespace dlr {

namespace {

constexpr size_t BufferSize = 4096;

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

/// A text-mode stream into the spooler's standard input. Closing ends the
/// input and waits for the spooler; it fails when the spooler did.
class SpoolerStream : public Stream {
 public:
  SpoolerStream(int fd, pid_t child) : fd(fd), child(child) { buf.reserve(BufferSize); }
  ~SpoolerStream() override { close(); }

  int getbyte() override { return -1; }
  size_t read(void*, size_t) override { return 0; }

  size_t write(const void* data, size_t n) override {
    if (fd < 0 || failed) {
      failed = true;
      return 0;
    }
    const auto* p = static_cast<const char*>(data);
    for (size_t i = 0; i < n; ++i) {
      if (buf.size() + 2 > BufferSize && !flush()) return i;
      if (p[i] == '\n') buf += '\r';
      buf += p[i];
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
    if (got != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ok = false;
    closed = ok;
    return ok;
  }

 private:
  int fd;
  pid_t child;
  std::string buf;
  bool failed = false;
  bool closed = false;
};

void closeboth(int fds[2]) {
  ::close(fds[0]);
  ::close(fds[1]);
}

/// Starts `lp` reading a pipe, with no shell between. Its own output would
/// land on our screen, so it goes to /dev/null; how it ended tells whether
/// the job was taken. Null when it cannot be started.
std::unique_ptr<Stream> startspooler() {
  int data[2], report[2];
  if (pipe2(data, O_CLOEXEC) != 0) return nullptr;
  // The child writes its exec error here; a pipe closed without a word
  // means the exec succeeded.
  if (pipe2(report, O_CLOEXEC) != 0) {
    closeboth(data);
    return nullptr;
  }
  pid_t pid = fork();
  if (pid < 0) {
    closeboth(data);
    closeboth(report);
    return nullptr;
  }
  if (pid == 0) {
    dup2(data[0], STDIN_FILENO);
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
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
    int status;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
  }
  return std::make_unique<SpoolerStream>(data[1], pid);
}

}  // namespace

std::unique_ptr<Stream> Host::openprinter() {
  std::optional<std::string> device = getenv("DLRPRN");
  if (device && !device->empty()) return files().open(*device, OpenMode::AppendText);
  return startspooler();
}

}  // namespace dlr
