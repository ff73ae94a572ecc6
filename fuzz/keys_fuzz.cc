// The key decoder on hostile terminal bytes, with hostile timing: every
// call consumes input or ends it, and gives a key code, a rejection or the
// end. The keys it gives then drive the line editor.
#include <string>
#include <vector>

#include "common/console/console.h"
#include "common/terminal/keys.h"
#include "fuzz/fuzzinput.h"
#include "tests/support/memoryfiles.h"

namespace dlr {
namespace {

/// Terminal bytes; whether a byte comes in time for a partial sequence is
/// decided by a generator seeded from the input.
class FuzzSource : public ByteSource {
 public:
  FuzzSource(const uint8_t* d, size_t n, uint32_t seed) : data(d), size(n), state(seed | 1) {}
  int next(int timeoutms) override {
    if (!back.empty()) {
      int b = back.back();
      back.pop_back();
      ++consumed;
      return b;
    }
    if (timeoutms >= 0 && late()) return ByteTimeout;
    if (pos >= size) return ByteEnd;
    ++consumed;
    return data[pos++];
  }
  void putback(uint8_t b) override {
    back.push_back(b);
    fuzz::check(consumed > 0, "only bytes read are given back");
    --consumed;
  }

  size_t consumed = 0;  // bytes taken and not given back

 private:
  bool late() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return (state & 7) == 0;
  }

  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  uint32_t state;
  std::vector<uint8_t> back;
};

}  // namespace
}  // namespace dlr

/// Input: one byte seeding the timing, then the terminal bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dlr;
  if (size < 1) return 0;
  FuzzSource in(data + 1, size - 1, data[0] * 2654435761u);
  KeyDecoder decoder;
  std::string dos;  // the keys as DOS function 07h hands them out
  for (;;) {
    size_t before = in.consumed;
    int key = decoder.decode(in);
    if (key == KeyEndOfInput) break;
    fuzz::check(in.consumed > before, "every key consumes input");
    fuzz::check(key == KeyRejected || (key >= 0 && key <= 0xFFFF),
                "a key code, a rejection or the end");
    if (key == KeyRejected) continue;
    if (key < 0x100) {
      dos += static_cast<char>(key);
    } else {
      dos += '\0';
      dos += static_cast<char>(key >> 8);
    }
  }

  MemoryHost host;
  ScreenSettings settings;
  settings.categories[0] = "Archive";
  Console con(host, settings);
  host.keys.script = dos;
  try {
    for (int size : {60, 2, 65, 1}) {
      std::optional<std::string> answer = getname(con, size, size % 2);
      if (answer)
        fuzz::check(answer->size() < static_cast<size_t>(size), "answers within their size");
    }
    for (;;) getkey(con);
  } catch (const FakeExit&) {
  }
  return 0;
}
