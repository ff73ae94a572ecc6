#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include "common/config/configfile.h"
#include "common/platform/memorystream.h"
#include "tests/support/hosttest.h"
#include "tools/fixture.h"

namespace dlr {

std::string catalogue(std::string_view description) {
  std::string error;
  std::string bytes = buildcatalogue(description, &error);
  EXPECT_EQ(error, "") << description;
  return bytes;
}

bool writefixture(const std::string& path, std::string_view description) {
  std::string error;
  if (writecatalogue(path, description, &error)) return true;
  ADD_FAILURE() << error;
  return false;
}

namespace {

/// Writes the bytes as the file `path`; false, with a test failure, when
/// it cannot be written.
bool writebytes(Files& files, const std::string& path, const std::string& bytes) {
  std::unique_ptr<Stream> out = files.open(path, OpenMode::WriteBinary);
  if (out && out->write(bytes.data(), bytes.size()) == bytes.size() && out->close()) return true;
  ADD_FAILURE() << "cannot write " << path;
  return false;
}

}  // namespace

bool writefixture(Files& files, const std::string& path, std::string_view description) {
  std::string error;
  const std::string bytes = buildcatalogue(description, &error);
  if (error.empty()) return writebytes(files, path, bytes);
  ADD_FAILURE() << error;
  return false;
}

bool loadcatalogue(Console& con, Catalogue& cat, Loader& loader, const std::string& name) {
  cat.fileName = name;
  getdlr(con, cat, loader);
  return cat.loaded;
}

void readfixture(Catalogue& cat, Host& host, const std::string& bytes, uint16_t limit, const std::string& name,
                 uint64_t memory) {
  EXPECT_EQ(allocatecatalogue(cat, host, limit, limit, limit), 1);
  MemoryStream in(bytes);
  EXPECT_EQ(readcatalogue(cat, in, name, memory).end, LoadEnd::Done);
}

bool writeconfig(Files& files, const std::string& path, const std::function<void(Config&, Console&)>& change) {
  FakeConsole<> w;
  if (change) change(w.cfg, w.con);
  putconf(w.con, w.cfg, DriveCheck{.on = false}, "DISKLORE.CNF");
  std::optional<std::string> bytes = w.host.memfiles.content("DISKLORE.CNF");
  return bytes && writebytes(files, path, *bytes);
}

bool writeconfig(const std::string& path, const std::function<void(Config&, Console&)>& change) {
  FakeHost disk;
  return writeconfig(disk.files(), path, change);
}

}  // namespace dlr
