#include "common/platform/tablememory.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace dlr {
namespace {

TEST(TableMemory, GivesWritableRoomOfEverySizeAndTakesItBack) {
  for (size_t bytes : {size_t{0}, size_t{1}, size_t{4096}, (size_t{512} << 10) - 1,
                       size_t{512} << 10, (size_t{3} << 20) + 5}) {
    for (bool large : {false, true}) {
      auto* p = static_cast<unsigned char*>(allocatetable(bytes, large));
      ASSERT_NE(p, nullptr) << bytes;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u) << bytes;
      if (bytes > 0) {
        std::memset(p, 0xA5, bytes);
        EXPECT_EQ(p[0], 0xA5);
        EXPECT_EQ(p[bytes - 1], 0xA5);
      }
      releasetable(p, bytes, large);
    }
  }
}

TEST(TableMemory, ATableGrowsAndKeepsItsEntries) {
  using Table = std::vector<uint32_t, TableAllocator<uint32_t>>;
  Table table{TableAllocator<uint32_t>(true)};
  // Ends at 1.6 MB of entries, so the growth passes the 512 KB threshold and copies entries
  // between blocks on the way.
  for (uint32_t i = 0; i < 400000; ++i) table.push_back(i * 7);
  for (uint32_t i = 0; i < 400000; i += 9973) ASSERT_EQ(table[i], i * 7);
  table.assign(10, 3);
  EXPECT_EQ(table.size(), 10u);
  EXPECT_EQ(table[9], 3u);
  // A table built on the side takes its own memory with it when moved in.
  Table side;
  side.assign(300000, 5);
  table = std::move(side);
  // The flag came over with the storage; keeping the old one would release heap memory as a
  // mapping.
  EXPECT_FALSE(table.get_allocator().large);
  EXPECT_EQ(table[299999], 5u);
}

// Tables from one room lie in it side by side; one that outgrows the room
// moves out with its entries, and the room takes none back.
TEST(TableMemory, TablesShareARoomAndGrowOutOfIt) {
  using Table = std::vector<uint32_t, TableAllocator<uint32_t>>;
  auto room = std::make_shared<TableRoom>(size_t{3} << 20);
  Table a{TableAllocator<uint32_t>(room)}, b{TableAllocator<uint32_t>(room)};
  a.assign(200000, 1);
  b.assign(300000, 2);
  // A sanitizer build's room holds nothing: each table has its own memory.
  if (room->holds(a.data())) {
    EXPECT_TRUE(room->holds(b.data()));
    EXPECT_GE(reinterpret_cast<uintptr_t>(b.data()),
              reinterpret_cast<uintptr_t>(a.data() + a.size()));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.data()) % alignof(std::max_align_t), 0u);
  }
  const uint32_t* left = a.data();
  for (uint32_t i = 0; i < 200000; ++i) a.push_back(i);
  EXPECT_FALSE(room->holds(a.data()));
  // The pages the table left go back to the system at once.
  if (room->holds(left)) {
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(left) + page - 1) & ~(page - 1);
    const uintptr_t to =
        (reinterpret_cast<uintptr_t>(left) + 200000 * sizeof(uint32_t)) & ~(page - 1);
    std::vector<unsigned char> resident((to - from) / page);
    ASSERT_EQ(::mincore(reinterpret_cast<void*>(from), to - from, resident.data()), 0);
    for (unsigned char r : resident) ASSERT_EQ(r & 1, 0);
    EXPECT_EQ(b[0], 2u);
  }
  EXPECT_EQ(a[199999], 1u);
  EXPECT_EQ(a[399999], 199999u);
  EXPECT_EQ(b[299999], 2u);
  EXPECT_EQ(room->take(size_t{2} << 20), nullptr);
  // The tables keep the room: it goes when the last of them does.
  std::weak_ptr<TableRoom> kept = room;
  room.reset();
  EXPECT_FALSE(kept.expired());
  a = Table();
  b = Table();
  EXPECT_TRUE(kept.expired());
}

}  // namespace
}  // namespace dlr
