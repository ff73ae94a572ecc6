#include "common/platform/media.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/support/fakehost.h"

namespace dlr {
namespace {

TEST(Media, AnImageGivesItsBytesHoweverTheReadsFall) {
  // Walks forward a few bytes at a time (as the archive reader does),
  // jumps about, reads across and up to the end and past it: every read
  // gives the file's own bytes, or fails when it runs past the end.
  // The real media layer reads a real image file.
  TempDir dir;
  std::mt19937 rng(3);
  std::string bytes(70000, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  dir.write("DISK.IMG", bytes);
  std::string error;
  std::unique_ptr<ImageBytes> image = makehostmedia()->openimage(dir.path("DISK.IMG"), &error);
  ASSERT_TRUE(image) << error;
  ASSERT_EQ(image->size(), bytes.size());
  const size_t sizes[] = {0, 1, 2, 27, 29, 511, 512, 513, 4095, 4096, 5000};
  uint64_t at = 0;
  for (int step = 0; step < 5000; ++step) {
    switch (rng() % 4) {
      case 0:
        at = rng() % (bytes.size() + 10);
        break;
      case 1:
        at = bytes.size() - rng() % 600;
        break;
      default:
        at += rng() % 700;
    }
    const size_t n = sizes[rng() % std::size(sizes)];
    std::string got(n, '?');
    const bool fits = at <= bytes.size() && n <= bytes.size() - at;
    ASSERT_EQ(image->readat(at, got.data(), n), fits) << step << " " << at << " " << n;
    if (fits) {
      ASSERT_EQ(got, bytes.substr(at, n)) << step << " " << at << " " << n;
    } else {
      EXPECT_EQ(image->error(), "unexpected end of file");
    }
  }
}

}  // namespace
}  // namespace dlr
