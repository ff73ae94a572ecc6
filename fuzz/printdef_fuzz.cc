// The printer definition reader on hostile text: getprintdef ends with
// every control string within its size, whatever the file holds.
#include <string>

#include "dlrlist/printdef.h"
#include "fuzz/fuzzinput.h"
#include "tests/support/memoryfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dlr;
  MemoryHost host;
  host.memfiles.put("DLRPRINT.DEF", fuzz::wholeinput(data, size));
  // Enter takes the default name; the rest answer the messages.
  host.keys.script = "\r" + std::string(8, ' ');
  ScreenSettings settings;
  Console con(host, settings);
  PrinterDefinition def;
  int result;
  try {
    result = getprintdef(con, DriveCheck{.on = false}, def);
  } catch (const FakeExit&) {
    return 0;
  }
  fuzz::check(result == 0 || result == 1, "loaded or not");
  fuzz::check((result == 0) == (def.defLoaded == 1), "loaded exactly when it says so");
  fuzz::check(def.listInit.size() <= InitStringMax && def.labelInit.size() <= InitStringMax &&
                  def.coverInit.size() <= InitStringMax,
              "init strings within 50 bytes");
  fuzz::check(def.deinit.size() <= ShortStringMax && def.coverPageAdvance.size() <= ShortStringMax,
              "short strings within 10 bytes");
  fuzz::check(def.labelId.size() <= 254, "label id within one line");
  for (char c : def.labelId) fuzz::check((c & 0x80) == 0 && c != '\n', "label id of 7-bit text");
  (void)advancebyhand(def);
  return 0;
}
