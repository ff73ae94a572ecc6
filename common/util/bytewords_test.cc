// The tests of eight bytes at once against the same tests byte by byte:
// every interesting byte at every place among plain and awkward others.
#include "common/util/bytewords.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace dlr {
namespace {

TEST(ByteWords, WordTestsAgreeWithTheBytes) {
  const uint8_t bytes[] = {0x00, 0x01, 0x0A, 0x1F, 0x20, 0x41, 0x7E, 0x7F, 0x80, 0x8A, 0xFF};
  for (uint8_t around : bytes) {
    for (uint8_t b : bytes) {
      for (size_t at = 0; at < 8; ++at) {
        std::array<uint8_t, 8> word;
        word.fill(around);
        word[at] = b;
        const uint64_t w = bytewords::load(word.data());
        bool zero = false, lf = false, plain = true, below = false;
        size_t first = 8;
        for (size_t k = 0; k < 8; ++k) {
          zero |= word[k] == 0;
          lf |= word[k] == '\n';
          plain &= word[k] >= 0x20 && word[k] <= 0x7E;
          below |= (word[k] & 0x7F) < ' ';
          if (word[k] == 0 && first == 8) first = k;
        }
        SCOPED_TRACE(std::to_string(around) + " " + std::to_string(b) + " at " +
                     std::to_string(at));
        EXPECT_EQ(bytewords::anyzero(w), zero);
        EXPECT_EQ(bytewords::anyof(w, '\n'), lf);
        EXPECT_EQ(bytewords::allplain(w), plain);
        EXPECT_EQ(bytewords::anybelow(w & bytewords::Low7, ' '), below);
        EXPECT_EQ(bytewords::firstzero(w), first);
        std::array<uint8_t, 8> back;
        bytewords::store(back.data(), w);
        EXPECT_EQ(back, word);
      }
    }
  }
  // Copies and fills of every length up to 20 touch exactly their bytes.
  for (size_t n = 0; n <= 20; ++n) {
    std::array<char, 24> from, to;
    for (size_t k = 0; k < from.size(); ++k) from[k] = static_cast<char>('a' + k);
    to.fill('.');
    bytewords::copy(to.data() + 1, from.data(), n);
    std::string want = "." + std::string(from.data(), n) + std::string(to.size() - n - 1, '.');
    EXPECT_EQ(std::string(to.data(), to.size()), want) << n;
    to.fill('.');
    bytewords::fill(to.data() + 1, ' ', n);
    EXPECT_EQ(std::string(to.data(), to.size()),
              "." + std::string(n, ' ') + std::string(to.size() - n - 1, '.'))
        << n;
  }
  // Fewer than eight bytes: zeros above them.
  const uint8_t three[] = {'A', 'B', 'C', 'D'};
  EXPECT_EQ(bytewords::load(three, 3), 0x434241u);
  EXPECT_EQ(bytewords::firstzero(bytewords::load(three, 3)), 3u);
}

}  // namespace
}  // namespace dlr
