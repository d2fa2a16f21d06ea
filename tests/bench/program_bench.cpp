// The whole program on the emulated PC, on a 24 x 24 font of every JIS X 0208 code: start-up
// to the first table screen, a page change, an editor key, and a rebuild through the code map;
// and the page change and the editor keys on the same codes at 64 x 64 dots (/BIG).
//
// The program is its own loop: keys are handed over one per keyboard read, and each read
// counts one iteration (State::KeepRunning), so a figure is the cost of one key from the
// read that got it to the next read.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_fonts.h"
#include "pc/pc.h"
#include "rebuild/rebuild.h"
#include "run/run.h"
#include "screen/keys.h"
#include "support/fonts.h"
#include "support/replay.h"

namespace {

namespace fs = std::filesystem;
using namespace kdjtest;

// The edited font and the driver's fonts, written once for the whole run.
struct Fixture {
  Fixture() : dir(temp_dir()) {
    font = dir / "JIS24.FNT";
    blocks = kdjbench::jis_blocks([](int) { return true; });
    config.fonts = kdjbench::write_program_fonts(dir);
    big_font = dir / "JIS64.FNT";
    write_file(big_font, fontx2_double("JIS64", 64, 64, blocks));
  }
  ~Fixture() { fs::remove_all(dir); }

  fs::path dir, font, big_font;
  CodeBlocks blocks;
  pc::PcConfig config;
};

const Fixture& fixture() {
  static const Fixture f;
  return f;
}

struct Key {
  pc::Bytes bytes;
  uint8_t shift = 0;
};

// The command line of the 24-dot font, and of the 64-dot one.
std::string small_font() {
  return fixture().font.string();
}
std::string big_font() {
  return fixture().big_font.string() + " /BIG";
}

// Runs the program until `next` throws pc::PowerOff; `next` is called at every keyboard read
// that finds the buffer empty and returns the key to hand over.
template <typename Next>
void run(pc::Pc& machine, Next next, const std::string& command_line = small_font()) {
  machine.keyboard.on_empty = [&](bool) {
    const Key k = next();
    machine.keyboard.push(k.bytes, k.shift);
  };
  try {
    kdj::run_program(machine, command_line);
  } catch (const pc::PowerOff&) {
  }
  machine.dos.close_all();
  machine.keyboard.on_empty = nullptr;
}

// Keys for reaching a screen, then the measured keys, one iteration each.
template <typename Measured>
void run_measured(benchmark::State& state, std::deque<Key> setup, Measured measured,
                  const std::string& command_line = small_font()) {
  pc::Pc machine(fixture().config);
  run(
      machine,
      [&]() -> Key {
        if (!setup.empty()) {
          Key k = setup.front();
          setup.pop_front();
          return k;
        }
        if (!state.KeepRunning()) throw pc::PowerOff{};
        return measured();
      },
      command_line);
}

// Start-up: a fresh machine (its font driver's cache empty), the loader, the driver's
// readers, the mode set and the first table page, up to the first keyboard read.
void BM_StartupToFirstTable(benchmark::State& state) {
  for (auto _ : state) {
    pc::Pc machine(fixture().config);
    run(machine, []() -> Key { throw pc::PowerOff{}; });
    benchmark::DoNotOptimize(machine.video.memory.data());
  }
  // The first keyboard read comes after page 0 (63 glyphs after a header of 394 bytes).
  pc::Pc machine(fixture().config);
  bool page_read = false;
  const std::string page_zero = "read " + fixture().font.string() + " 394 4536";
  machine.trace.sink = [&](const std::string& line) { page_read |= line == page_zero; };
  run(machine, []() -> Key { throw pc::PowerOff{}; });
  machine.trace.sink = nullptr;
  if (!page_read) state.SkipWithError("start-up did not reach the first table page");
}
BENCHMARK(BM_StartupToFirstTable)->Unit(benchmark::kMillisecond);

// One page change in the table: the page read from the file and drawn. PgDn to the last
// page, then PgUp back to the first, and so on: every key changes the page.
void BM_TablePageChange(benchmark::State& state) {
  const int moves = static_cast<int>(fixture().blocks.size()) - 1;  // a page per block
  int step = 0;
  run_measured(state, {}, [&]() -> Key {
    return {step++ / moves % 2 == 0 ? kdj::key::pg_dn : kdj::key::pg_up};
  });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TablePageChange)->Unit(benchmark::kMicrosecond);

// One page scroll in the table: Ctrl-Q and an arrow move every glyph of the first page one
// dot (left, then right again) and write the page back in place (4,536 bytes).
void BM_PageScrollWriteBack(benchmark::State& state) {
  int step = 0;
  run_measured(state, {}, [&]() -> Key {
    const int k = step++;
    if (k % 2 == 0) return {"\x11"};
    return {k / 2 % 2 == 0 ? kdj::key::left : kdj::key::right};
  });
  state.SetItemsProcessed(state.iterations() / 2);
}
BENCHMARK(BM_PageScrollWriteBack)->Unit(benchmark::kMicrosecond);

// One cursor key in the dot editor (Enter on the first character opens it): Right across the
// glyph, then Left back, so that every key moves the cursor.
void BM_EditorCursorKey(benchmark::State& state) {
  int step = 0;
  run_measured(state, {{"\r"}},
               [&]() -> Key { return {step++ / 23 % 2 == 0 ? kdj::key::right : kdj::key::left}; });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditorCursorKey)->Unit(benchmark::kMicrosecond);

// One whole-pattern key in the dot editor: Ctrl-E moves the glyph up by one dot.
void BM_EditorPatternKey(benchmark::State& state) {
  run_measured(state, {{"\r"}}, []() -> Key { return {"\x05"}; });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditorPatternKey)->Unit(benchmark::kMicrosecond);

// Ctrl-R turns the glyph a quarter turn.
void BM_EditorRotateKey(benchmark::State& state) {
  run_measured(state, {{"\r"}}, []() -> Key { return {"\x12"}; });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditorRotateKey)->Unit(benchmark::kMicrosecond);

// The same at 64 x 64 dots: pages of 30 codes, magnifiers of 3 pixels a dot.
void BM_TablePageChange64(benchmark::State& state) {
  const int moves = 100;
  int step = 0;
  run_measured(
      state, {},
      [&]() -> Key { return {step++ / moves % 2 == 0 ? kdj::key::pg_dn : kdj::key::pg_up}; },
      big_font());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TablePageChange64)->Unit(benchmark::kMicrosecond);

void BM_EditorCursorKey64(benchmark::State& state) {
  int step = 0;
  run_measured(
      state, {{"\r"}},
      [&]() -> Key { return {step++ / 63 % 2 == 0 ? kdj::key::right : kdj::key::left}; },
      big_font());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditorCursorKey64)->Unit(benchmark::kMicrosecond);

void BM_EditorPatternKey64(benchmark::State& state) {
  run_measured(
      state, {{"\r"}}, []() -> Key { return {"\x05"}; }, big_font());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditorPatternKey64)->Unit(benchmark::kMicrosecond);

void BM_EditorRotateKey64(benchmark::State& state) {
  run_measured(
      state, {{"\r"}}, []() -> Key { return {"\x12"}; }, big_font());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EditorRotateKey64)->Unit(benchmark::kMicrosecond);

// The rebuild as the user runs it, once an iteration: Ctrl-Q Ctrl-P opens the code map (its
// bitmap built again, as every rebuild drops it), Space Left Space toggles a code and back,
// Shift+Enter writes JIS24.NEW with every glyph copied from the old file.
void BM_RebuildThroughCodeMap(benchmark::State& state) {
  const std::vector<Key> round = {{"\x11"},         {"\x10"}, {" "},
                                  {kdj::key::left}, {" "},    {"\r", pc::kLeftShift}};
  std::deque<Key> pending;
  pc::Pc machine(fixture().config);
  run(machine, [&]() -> Key {
    if (pending.empty()) {
      if (!state.KeepRunning()) throw pc::PowerOff{};
      pending.assign(round.begin(), round.end());
    }
    Key k = pending.front();
    pending.pop_front();
    return k;
  });
  const fs::path rebuilt = fixture().dir / "JIS24.NEW";
  if (read_file(rebuilt) != read_file(fixture().font)) {
    state.SkipWithError("the rebuilt file differs from the old one");
  }
  fs::remove(rebuilt);
  state.SetItemsProcessed(state.iterations() * 94 * 94);
}
BENCHMARK(BM_RebuildThroughCodeMap)->Unit(benchmark::kMillisecond);

// The yardstick of the rebuild: the font's bytes copied to a new file beside it, read whole
// and written whole.
void BM_PlainCopyOfTheFont(benchmark::State& state) {
  const fs::path copy = fixture().dir / "JIS24.CPY";
  std::vector<char> bytes(1 << 20);
  for (auto _ : state) {
    const int in = ::open(fixture().font.c_str(), O_RDONLY);
    const int out = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const ssize_t n = ::read(in, bytes.data(), bytes.size());
    if (n <= 0 || ::write(out, bytes.data(), static_cast<size_t>(n)) != n)
      state.SkipWithError("the copy failed");
    ::close(in);
    ::close(out);
  }
  fs::remove(copy);
}
BENCHMARK(BM_PlainCopyOfTheFont)->Unit(benchmark::kMillisecond);

}  // namespace
