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

bool writefixture(Files& files, const std::string& path, std::string_view description) {
  std::string error;
  const std::string bytes = buildcatalogue(description, &error);
  if (!error.empty()) {
    ADD_FAILURE() << error;
    return false;
  }
  std::unique_ptr<Stream> out = files.open(path, OpenMode::WriteBinary);
  if (out && out->write(bytes.data(), bytes.size()) == bytes.size() && out->close()) return true;
  ADD_FAILURE() << "cannot write " << path;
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

bool writeconfig(const std::string& path, const std::function<void(Config&, Console&)>& change) {
  FakeConsole<Config, FakeHost> w;
  if (change) change(w.cfg, w.con);
  putconf(w.con, w.cfg, DriveCheck{.on = false}, path);
  return w.host.files().exists(path);
}

}  // namespace dlr
