/*
 * Fake hosts' printing goes first to openprinterfile, whose answer wins. Without one, FakeHost
 * spools into its own `printed` string, where a test can read the job, and FakeCommandHost refuses
 * with a reason.
 */
#include "common/platform/textstream.h"
#include "tests/support/fakehost.h"

namespace dlr {

namespace {

// A spooler job kept in the host's `printed`, in the printer's text mode
// as a TextStream over it.
class FakeSpool : public Stream {
 public:
  explicit FakeSpool(FakeHost& h) : host(h) {}
  int getbyte() override { return -1; }
  size_t read(void*, size_t) override { return 0; }
  size_t write(const void* buf, size_t n) override {
    host.printed.append(static_cast<const char*>(buf), n);
    return n;
  }
  bool error() const override { return false; }
  void clearerror() override {}
  bool flush() override { return true; }
  // A failing spooler shows at close: the writes before it succeed, so `printed` holds the job's
  // bytes even then.
  bool close() override { return !host.spoolerfails; }
  std::string complaint() const override {
    return host.spoolerfails ? host.spoolercomplaint : std::string();
  }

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
  // The test is for an engaged optional, so a null stream inside it is returned as it is and does
  // not fall back to the spooler.
  if (std::optional<std::unique_ptr<Stream>> file = openprinterfile()) return std::move(*file);
  return std::make_unique<TextStream>(std::make_unique<FakeSpool>(*this));
}

std::unique_ptr<Stream> FakeCommandHost::openprinter(std::string& why) {
  why.clear();
  if (std::optional<std::unique_ptr<Stream>> file = openprinterfile()) return std::move(*file);
  why = "no spooler in the tests";
  return nullptr;
}

}  // namespace dlr
