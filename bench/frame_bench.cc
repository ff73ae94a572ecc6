// The colour direct-video screen shown through the real terminal writer.
// Every key read draws a frame; one that changes nothing must send no byte
// to the terminal, and one changed cell only its own few bytes.
#include "bench/benchsetup.h"
#include "common/terminal/screen.h"

namespace dlr {
namespace {

/// The terminal writer, counting the bytes each flush would send.
class CountingTerminal : public Display {
 public:
  CountingTerminal() { inner.begin(); }
  void text(std::string_view b) override { inner.text(b); }
  void control(std::string_view b) override { inner.control(b); }
  void frame(const VideoFrame& f) override { inner.frame(f); }
  void shadow(const VideoFrame& f) override { inner.shadow(f); }
  void flush() override {
    sent += inner.buffered().size();
    inner.flush();  // on no descriptor: the bytes are dropped
  }

  TerminalDisplay inner{-1, true};
  uint64_t sent = 0;
};

class TerminalHost : public BenchHost {
 public:
  Display& display() override { return terminal; }
  CountingTerminal terminal;
};

/// A Console in colour direct video with a full screen of text drawn once.
struct DrawnScreen {
  DrawnScreen() {
    con.screenMode = ColourScreen;
    clearscreen(con, 1);
    for (int row = 0; row < 24; ++row)
      outtext(con, "   1-9 - list files in that many columns    V - volume list    Q - quit\n", 1);
    placecursor(con);
  }
  TerminalHost host;
  ScreenSettings settings;
  Console con{host, settings};
};

void unchangedframe(benchmark::State& state) {
  DrawnScreen s;
  uint64_t before = s.host.terminal.sent;
  for (auto _ : state) placecursor(s.con);
  uint64_t sent = s.host.terminal.sent - before;
  if (sent != 0)
    state.SkipWithError(("unchanged frames sent " + std::to_string(sent) + " bytes").c_str());
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kAvgIterations);
}

void onecellframe(benchmark::State& state) {
  DrawnScreen s;
  uint64_t before = s.host.terminal.sent;
  char c = 'a';
  for (auto _ : state) {
    movecursor(s.con, 40, 12, 1);
    outchar(s.con, c, 1);
    c = c == 'a' ? 'b' : 'a';
    placecursor(s.con);
  }
  state.counters["bytes_per_frame"] = benchmark::Counter(
      static_cast<double>(s.host.terminal.sent - before), benchmark::Counter::kAvgIterations);
}

}  // namespace

void registerframebenchmarks() {
  benchmark::RegisterBenchmark("BM_UnchangedFrame", unchangedframe);
  benchmark::RegisterBenchmark("BM_OneCellFrame", onecellframe);
}

}  // namespace dlr
