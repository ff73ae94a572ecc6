/*
 * Gives tests a printer whose output gathers in the host's `printed`, with faults that can be set
 * either at opening or at the close of the job.
 */
#include "common/platform/fake_host.h"

namespace dlr {

namespace {

// A spooler job kept in the host's `printed`.
class FakeSpool : public Stream {
 public:
  explicit FakeSpool(FakeHost& h) : host(h) {}
  int getbyte() override { return -1; }
  size_t read(void*, size_t) override { return 0; }
  size_t write(const void* buf, size_t n) override {
    const auto* p = static_cast<const char*>(buf);
    for (size_t i = 0; i < n; ++i) {
      // Each newline gains a carriage return: "a\nb" is kept as "a\r\nb".
      if (p[i] == '\n') host.printed += '\r';
      host.printed += p[i];
    }
    return n;
  }
  bool error() const override { return false; }
  void clearerror() override {}
  bool flush() override { return true; }
  // A spooler failure shows only here; the writes before it succeed and their text stays in
  // `printed`.
  bool close() override { return !host.spoolerfails; }
  std::string complaint() const override { return host.spoolerfails ? host.spoolercomplaint : std::string(); }

 private:
  FakeHost& host;
};

}  // namespace

std::unique_ptr<Stream> FakeHost::openprinter(std::string& why) {
  why.clear();
  if (printerbroken) {
    why = printerwhy;
    return nullptr;
  }
  if (env.count("DLRPRN")) return Host::openprinter(why);
  return std::make_unique<FakeSpool>(*this);
}

}  // namespace dlr
