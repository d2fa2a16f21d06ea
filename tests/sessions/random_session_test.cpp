// Long random sessions of keys and mouse events on fonts of every shape, with the font file
// checked against an independent model after every write.
//
// KDJ_SESSION_SEED (default 1) picks the sequences, KDJ_SESSION_COUNT (default 1) the
// sessions per font and KDJ_SESSION_KEYS (default 1200) the keys and mouse events of each;
// KDJ_SESSION_PROGRESS=N prints how many are done every N seconds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "codes/sjis.h"
#include "pc/pc.h"
#include "program/program.h"
#include "run/run.h"
#include "screen/keys.h"
#include "sessions/session_model.h"
#include "support/fonts.h"
#include "support/replay.h"
#include "support/screen.h"
#include "support/screens.h"
#include "support/sjis.h"

namespace kdjtest {
namespace {

namespace fs = std::filesystem;
using pc::Bytes;

uint64_t env_number(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return fallback;
  return std::strtoull(v, nullptr, 10);
}

namespace key = kdj::key;
const Bytes kCtrlQ = "\x11";

// Glyph bytes with every bit random, spare bits included.
std::string noisy_glyph(uint16_t code, int width, int height) {
  std::string g(static_cast<size_t>(glyph_bytes(width, height)), '\0');
  uint32_t s = code * 2246822519u + 374761393u;
  for (char& c : g) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    c = static_cast<char>(s >> 11);
  }
  return g;
}

struct FontCase {
  std::string label, file, bytes;
  bool editable = true;  // a file shorter than its block table is only shown (and scrolled)
};

std::vector<FontCase> font_cases() {
  CodeBlocks many;  // 255 blocks of 3 codes with one code between them
  for (uint32_t i = 0, c = 0x8140; i < 255; ++i, c += 4) many.push_back({c, c + 2});
  auto noisy = [](int w, int h) { return [w, h](uint16_t c) { return noisy_glyph(c, w, h); }; };
  // The block table promises more glyphs than the file holds: the last page is cut in two.
  std::string short_font = fontx2_double("SHORT", 16, 16, {{0x8140, 0x81FC}, {0x8240, 0x82FC}});
  short_font.resize(short_font.size() - 100 * 32 - 7);
  return {
      {"single-byte 8x16", "SINGLE.FNT", fontx2_single("SINGLE", 8, 16)},
      {"single-byte 10x12 with spare bits", "ODD.FNT", fontx2_single("ODD", 10, 12, noisy(10, 12))},
      {"headerless 8x16", "NOHEAD.FNT", headerless(16)},
      {"double-byte 16x16", "DOUBLE.FNT",
       fontx2_double("DOUBLE", 16, 16, {{0x8140, 0x817E}, {0x817F, 0x81AC}, {0x889F, 0x89FC}})},
      {"double-byte 1x1", "ONE.FNT", fontx2_double("ONE", 1, 1, {{0x8140, 0x827F}}, noisy(1, 1))},
      {"double-byte 24x24 named .NEW", "BIG.NEW",
       fontx2_double("BIG", 24, 24, {{0x8140, 0x81FC}, {0x824F, 0x8258}})},
      {"double-byte 255 blocks", "MANY.FNT", fontx2_double("MANY", 8, 8, many)},
      {"double-byte blocks at 0000h and FFFFh", "EDGES",
       fontx2_double("EDGES", 8, 16, {{0x0000, 0x0010}, {0xFE00, 0xFFFF}})},
      {"double-byte blocks out of order and overlapping", "MIXED.FNT",
       fontx2_double("MIXED", 12, 12, {{0x8240, 0x8260}, {0x8140, 0x8150}, {0x8148, 0x8158}},
                     noisy(12, 12))},
      {"double-byte cut short", "SHORT.FNT", short_font, false},
  };
}

// A text as the test fonts draw it, as the bytes of its rectangle, to spot a screen by.
struct Probe {
  std::string name;
  int column, row, width;
  std::vector<std::vector<uint8_t>> images;  // one per attribute it may be drawn with
};

std::vector<Probe> make_probes() {
  struct Landmark {
    const char* name;
    const char* utf8;
    int column, row;
    std::vector<int> attributes;
  };
  const Landmark landmarks[] = {
      {"table", "+0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F", 6, 24, {0}},
      {"table in save mode", " Save Font Pattarn", 57, 24, {0}},
      {"two-stroke prompt", "[2stroke key]", 0, 0, {1}},
      {"dot editor", "[SHIFT]  Dot ON/OFF", 7, 360, {1}},
      {"F1 menu", "保存", 8, 288, {0, 1}},
      {"F2 menu", "←移動", 10, 288, {0, 1}},
      {"framed question", "よろしいですか？", 58, 300, {0}},
      {"one-line question", " いいえ ", 68, 288, {0, 1}},
      {"information screen", "Push any key", 24, 346, {0}},
      {"code map", "0 1 2 3 4 5 6 7 8 9 A B C D E F", 18, 56, {1}},
      {"jump screen", "飛び先", 25, 176, {0}},
      {"name change", "フォント名を変更します", 21, 176, {0}},
      {"too many blocks", "何かキーを押してください.", 18, 272, {0}},
  };
  std::vector<Probe> probes;
  for (const auto& s : landmarks) {
    Probe p{s.name, s.column, s.row & ~3, 0, {}};
    const Bytes text = kdjtest::sjis(s.utf8);
    p.width = static_cast<int>(text.size());
    for (int a : s.attributes) p.images.push_back(text_cells(text, a != 0));
    probes.push_back(std::move(p));
  }
  return probes;
}

const std::vector<Probe>& probes() {
  static const std::vector<Probe> all = make_probes();
  return all;
}

// Aborts the test program, naming the session, when a session runs far too long: a hang
// that reads no keys is not bounded by the key budget.
class Watchdog {
 public:
  Watchdog(std::string what, std::chrono::seconds limit) : what_(std::move(what)) {
    thread_ = std::thread([this, limit] {
      std::unique_lock lock(mutex_);
      if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
        std::fprintf(stderr, "session hangs: %s\n", what_.c_str());
        std::abort();
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }

 private:
  std::string what_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

// A line on standard output every `interval` (none when it is 0): how many sessions of all
// are done, for runs that take hours.
class Progress {
 public:
  Progress(uint64_t total, std::chrono::seconds interval) : total_(total) {
    if (interval.count() == 0) return;
    thread_ = std::thread([this, interval] {
      const auto start = std::chrono::steady_clock::now();
      std::unique_lock lock(mutex_);
      while (!done_cv_.wait_for(lock, interval, [this] { return done_; })) {
        const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(
            std::chrono::steady_clock::now() - start);
        std::printf("random sessions: %llu of %llu done after %lld min\n",
                    static_cast<unsigned long long>(sessions_.load()),
                    static_cast<unsigned long long>(total_),
                    static_cast<long long>(minutes.count()));
        std::fflush(stdout);
      }
    });
  }
  ~Progress() {
    if (!thread_.joinable()) return;
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }
  void session_done() { ++sessions_; }

 private:
  const uint64_t total_;
  std::atomic<uint64_t> sessions_{0};
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

class RandomSession {
 public:
  RandomSession(const FontCase& font, uint64_t seed, long budget)
      : font_(font), rng_(seed), left_(budget) {}

  // Screens entered and events seen, with how often.
  std::map<std::string, long> reached;

  void run(const fs::path& dir) {
    original_ = font_.bytes;
    expected_ = original_;
    view_ = std::make_unique<FontxView>(original_);
    pages_ = page_ranges(*view_);
    new_name_ = rebuilt_name(font_.file);
    written_.assign(original_.size(), false);
    write_file(dir / font_.file, original_);
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    while (left_ > 0 && !failed_) run_once();
    check_font();
    fs::current_path(cwd);
    // Outside what the writes covered, the file is as it was written.
    const std::string now = read_file(dir / font_.file);
    ASSERT_EQ(now.size(), original_.size());
    for (size_t i = 0; i < now.size(); ++i) {
      if (!written_[i] && now[i] != original_[i]) {
        ADD_FAILURE() << "byte " << i << " changed without a write covering it";
        break;
      }
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == font_.file || name == new_name_) << "unexpected file " << name;
    }
  }

 private:
  enum class Kind { none, header, scroll, glyph };
  struct Pending {
    ByteRange range;
    Kind kind = Kind::none;
    int operation = 0;
  };

  void fail(const std::string& what) {
    if (!failed_)
      ADD_FAILURE() << what << " (after " << keys_ << " keys; last keys " << recent() << ")";
    failed_ = true;
  }

  std::string recent() const {
    std::ostringstream s;
    for (const auto& k : history_) {
      for (unsigned char c : k) s << std::hex << static_cast<int>(c) << (k.size() > 1 ? "." : "");
      s << ' ';
    }
    return s.str();
  }

  uint32_t below(uint32_t n) { return static_cast<uint32_t>(rng_() % n); }
  bool chance(uint32_t percent) { return below(100) < percent; }

  // Each start of the program on a machine of its own: graphics modes, mouse, input method.
  pc::PcConfig random_machine() {
    static const std::vector<uint8_t> modes[] = {{0x74, 0x40, 0x06}, {0x40}, {0x06}};
    pc::PcConfig c = screen_config();
    c.video.graphics_modes = modes[below(10) < 6 ? 0 : 1 + below(2)];
    c.mouse = chance(85);
    c.ime = chance(85);
    return c;
  }

  void run_once() {
    pc::Pc machine(random_machine());
    machine_ = &machine;
    ++runs_;
    machine.dos.on_stdout = [this](const std::string& s) { fail("standard output: " + s); };
    machine.dos.on_console = [this](const std::string& s) { fail("console: " + s); };
    machine.trace.sink = [this](const std::string& line) { observe(line); };
    machine.keyboard.on_empty = [this](bool) { feed(); };
    try {
      const int code = kdj::run_program(machine, font_.file);
      if (code != 0) fail("exit code " + std::to_string(code));
    } catch (const pc::PowerOff&) {
      machine.dos.close_all();
    } catch (const std::exception& e) {
      machine.dos.close_all();
      fail(std::string("the program threw: ") + e.what());
    }
    if (machine.dos.open_count() != 0) fail("files left open");
    machine.keyboard.on_empty = nullptr;
    machine.trace.sink = nullptr;
    machine.dos.on_stdout = nullptr;
    machine.dos.on_console = nullptr;
    machine_ = nullptr;
    if (runs_ > 1) ++reached["program started again"];
  }

  // Screens are recognised by texts they draw, whenever the program looks for a key.
  void look_at_screen() {
    const uint8_t* m = machine_->video.memory.data();
    const auto& all = probes();
    shown_.resize(all.size());
    for (size_t i = 0; i < all.size(); ++i) {
      const Probe& p = all[i];
      bool shown = false;
      for (const auto& image : p.images) {
        bool same = true;
        for (int y = 0; y < 16 && same; ++y)
          same = std::memcmp(m + screen_offset(p.column, p.row + y), &image[y * p.width],
                             static_cast<size_t>(p.width)) == 0;
        shown = shown || same;
      }
      if (shown && !shown_[i]) ++reached[all[i].name];
      shown_[i] = shown;
    }
  }

  // The screen on top, as far as the probes tell.
  std::string current_screen() const {
    static const char* const order[] = {"too many blocks",
                                        "code map",
                                        "jump screen",
                                        "name change",
                                        "information screen",
                                        "framed question",
                                        "one-line question",
                                        "F1 menu",
                                        "F2 menu",
                                        "dot editor",
                                        "table"};
    const auto& all = probes();
    for (const char* name : order)
      for (size_t i = 0; i < all.size() && i < shown_.size(); ++i)
        if (shown_[i] && all[i].name == name) return name;
    return {};
  }

  void push(Bytes key, uint8_t shift = 0) {
    history_.push_back(key);
    if (history_.size() > 12) history_.pop_front();
    machine_->keyboard.push(std::move(key), shift);
    ++keys_;
  }

  void feed() {
    if (failed_ || left_ <= 0) throw pc::PowerOff{};
    look_at_screen();
    if (!queue_.empty()) {
      push(queue_.front().key, queue_.front().shift);
      queue_.pop_front();
      return;
    }
    --left_;
    if (held_ > 0 && --held_ == 0) machine_->keyboard.set_held(0);
    step();
  }

  void later(Bytes key, uint8_t shift = 0) { queue_.push_back({std::move(key), shift}); }

  // One random key, pair of keys or host event, weighted so that every screen is reached.
  void step() {
    static const Bytes arrows[] = {key::up, key::down, key::left, key::right};
    static const Bytes pages[] = {key::pg_up, key::pg_dn, key::home, key::end};
    static const char* const second[] = {"E",    "X",    "R",    "C",    "N",    "G",    "e",
                                         "r",    "\x05", "\x18", "\x12", "\x03", "\x0e", "\x07",
                                         "\x10", "\x10", "\x10", "\x10", "Z",    "1"};
    static const char letters[] = "CSIVLUQcsivluqZ";
    static const char pattern_keys[] = "\x08\x13\x04\x16\x05\x18\x09\x12";
    static const char text_keys[] = "0123456789ABCDEFJjabxyz -_!";
    static const uint8_t leads[] = {0x81, 0x82, 0x88, 0x89, 0x9F, 0xE0, 0xFC};
    const uint8_t s = chance(25) ? pc::kLeftShift : 0;
    // Some screens are hard to reach or to get something done in: help them along.
    const std::string screen = current_screen();
    if (screen == "code map" && chance(55)) {
      const uint32_t k = below(100);
      if (k < 50) return push(" ");
      if (k < 62) return push("\r", pc::kLeftShift);
      if (k < 77) return push(k < 70 ? key::pg_dn : key::pg_up);
      return push(arrows[below(4)]);
    }
    if (screen == "table" && chance(6)) {
      push(kCtrlQ);
      return later("\x10");
    }
    if (screen == "dot editor" && chance(6)) {
      push("\x1b");
      return later(chance(50) ? "C" : "q");
    }
    uint32_t r = below(127);
    if (r < 22) return push(arrows[below(4)], s);
    if ((r -= 22) < 7) return push(pages[below(4)], chance(30) ? pc::kRightShift : 0);
    if ((r -= 7) < 9) return push("\r");
    if ((r -= 9) < 3) return push("\r", pc::kLeftShift);
    if ((r -= 3) < 7) return push("\x1b");
    if ((r -= 7) < 6) return push(chance(80) ? "y" : "Y");
    if ((r -= 6) < 3) return push(chance(80) ? "n" : "N");
    if ((r -= 3) < 2) return push("\t");
    if ((r -= 2) < 3) return push(key::f1);
    if ((r -= 3) < 3) return push(key::f2);
    if ((r -= 3) < 3) return push(key::f3);
    if ((r -= 3) < 7) {
      push(kCtrlQ);
      if (chance(35)) return later(arrows[below(4)]);
      return later(second[below(sizeof second / sizeof *second)]);
    }
    if ((r -= 7) < 5) {
      push("\x1b");
      return later(Bytes(1, letters[below(sizeof letters - 1)]));
    }
    if ((r -= 5) < 8) return push(" ", chance(20) ? pc::kLeftShift : 0);
    if ((r -= 8) < 4) return push(Bytes(1, pattern_keys[below(sizeof pattern_keys - 1)]));
    if ((r -= 4) < 6) return push(Bytes(1, text_keys[below(sizeof text_keys - 1)]));
    if ((r -= 6) < 2) {
      push(Bytes(1, static_cast<char>(leads[below(sizeof leads)])));
      return later(Bytes(1, static_cast<char>(0x40 + below(0xBD))));
    }
    if ((r -= 2) < 3) {
      static const Bytes edit[] = {"\b", key::del, key::ins, key::home, key::end};
      return push(edit[below(5)]);
    }
    if ((r -= 3) < 2) return push(Bytes(1, static_cast<char>(1 + below(26))));
    // Host events: no key this time.
    if ((r -= 2) < 5) {
      machine_->mouse.move(static_cast<int>(below(81)) - 40, static_cast<int>(below(81)) - 40);
      ++reached["mouse moved"];
      return;
    }
    if ((r -= 5) < 3) {
      machine_->mouse.set_left(chance(50));
      return;
    }
    if ((r -= 3) < 2) {
      machine_->keyboard.set_held(pc::kLeftShift);
      held_ = 2 + below(10);
      return;
    }
    machine_->timer.advance(1 + below(12));
  }

  void observe(const std::string& line) {
    std::istringstream in(line);
    std::string what, path;
    in >> what >> path;
    if (what == "write") {
      size_t offset = 0, length = 0;
      in >> offset >> length;
      if (path == font_.file) {
        font_write({offset, length});
      } else if (path != new_name_ || rebuild_state_ != 2) {
        fail("write to " + line);
      }
    } else if (what == "create") {
      if (path != new_name_) return fail("created " + path);
      rebuild_state_ = 1;
      font_at_rebuild_ = read_file(font_.file);
      ++reached["rebuilt file written"];
    } else if (what == "open" && path == new_name_) {
      if (rebuild_state_ != 1) fail("opened " + line);
      rebuild_state_ = 2;
    } else if (what == "close" && path == new_name_ && rebuild_state_ == 2) {
      rebuild_state_ = 0;
      const std::string fault = rebuilt_file_fault(read_file(new_name_), font_at_rebuild_);
      if (!fault.empty()) fail(new_name_ + ": " + fault);
    } else if (what == "close" && path == font_.file) {
      check_font();
    }
  }

  void font_write(ByteRange range) {
    check_font();
    Pending next{range, Kind::none, 0};
    if (range == ByteRange{0, 17} && view_->has_header) {
      next.kind = Kind::header;
      ++reached["name written"];
    } else {
      // A page that runs past the end of the file is written only as far as the file goes.
      for (const auto& page : pages_) {
        ByteRange inside = page;
        if (inside.offset < original_.size())
          inside.length = std::min(inside.length, original_.size() - inside.offset);
        if (range == inside && range.length > 0) next.kind = Kind::glyph;
      }
      if (next.kind == Kind::none)
        return fail("write off the page positions: " + std::to_string(range.offset) + " " +
                    std::to_string(range.length));
      const size_t n = history_.size();
      if (n >= 2 && history_[n - 2] == kCtrlQ) {
        const Bytes& k = history_[n - 1];
        next.operation = k == key::left    ? 1
                         : k == key::right ? 2
                         : k == key::up    ? 4
                         : k == key::down  ? 5
                                           : 0;
      }
      if (next.operation != 0) {
        next.kind = Kind::scroll;
        ++reached["page scrolled"];
      } else {
        ++reached["glyph written"];
      }
    }
    for (size_t i = range.offset; i < range.offset + range.length && i < written_.size(); ++i)
      written_[i] = true;
    pending_ = next;
  }

  // The file now against the file before the last write and what that write may change.
  void check_font() {
    const std::string now = read_file(font_.file);
    const Pending p = pending_;
    pending_ = {};
    if (now.size() != expected_.size()) return fail("font length " + std::to_string(now.size()));
    const ByteRange r = p.range;
    if (now.compare(0, r.offset, expected_, 0, r.offset) != 0 ||
        now.compare(r.offset + r.length, std::string::npos, expected_, r.offset + r.length,
                    std::string::npos) != 0) {
      return fail("bytes outside the written range changed");
    }
    const std::string before = expected_.substr(r.offset, r.length);
    const std::string after = now.substr(r.offset, r.length);
    expected_ = now;
    switch (p.kind) {
      case Kind::none:
        break;
      case Kind::header:
        if (after.compare(0, 6, before, 0, 6) != 0 || after.compare(14, 3, before, 14, 3) != 0)
          fail("the name write changed more than the name");
        if (after[6] == ' ') fail("a name beginning with a blank was stored");
        for (size_t i = 6; i < 14; ++i) {
          const auto c = static_cast<uint8_t>(after[i]);
          if (!codes::is_lead_byte(c)) continue;
          if (i == 13) fail("the name ends in half a double-byte character");
          ++i;
        }
        break;
      case Kind::scroll: {
        // Of a page cut by the end of the file only its whole glyphs are known: the program
        // moves the cut glyph in memory, where its missing rows live on from scroll to scroll.
        const size_t whole = before.size() / view_->bytes_per_glyph * view_->bytes_per_glyph;
        if (after.compare(0, whole,
                          scrolled_page(before.substr(0, whole), view_->width, view_->height,
                                        p.operation)) != 0)
          fail("page scroll " + std::to_string(p.operation) + " at " + std::to_string(r.offset) +
               " wrote other bytes than the page moved by one dot");
        break;
      }
      case Kind::glyph: {
        const size_t b = view_->bytes_per_glyph;
        int changed = 0;
        for (size_t g = 0; g < r.length; g += b)
          if (after.compare(g, b, before, g, b) != 0) ++changed;
        if (changed > 1) fail("a glyph write changed " + std::to_string(changed) + " glyphs");
        break;
      }
    }
  }

  const FontCase& font_;
  std::mt19937_64 rng_;
  long left_;
  long keys_ = 0;
  int runs_ = 0;
  bool failed_ = false;
  pc::Pc* machine_ = nullptr;
  std::deque<pc::KeyEntry> queue_;
  std::deque<Bytes> history_;
  uint32_t held_ = 0;
  std::vector<bool> shown_;

  std::string original_, expected_, new_name_, font_at_rebuild_;
  std::unique_ptr<FontxView> view_;
  std::vector<ByteRange> pages_;
  std::vector<bool> written_;
  Pending pending_;
  int rebuild_state_ = 0;  // 1 created, 2 opened for writing
};

TEST(RandomSessions, EveryScreenOnEveryFontLosesNothing) {
  const uint64_t seed = env_number("KDJ_SESSION_SEED", 1);
  const uint64_t count = env_number("KDJ_SESSION_COUNT", 1);
  const long keys = static_cast<long>(env_number("KDJ_SESSION_KEYS", 1200));
  const auto limit = std::chrono::seconds(env_number("KDJ_SESSION_TIMEOUT", 300));
  std::map<std::string, long> reached;
  const bool verbose = env_number("KDJ_SESSION_VERBOSE", 0) != 0;
  const auto fonts = font_cases();
  Progress progress(count * fonts.size(),
                    std::chrono::seconds(env_number("KDJ_SESSION_PROGRESS", 0)));
  for (uint64_t n = 0; n < count; ++n) {
    for (size_t f = 0; f < fonts.size(); ++f) {
      const uint64_t session_seed = seed * 1000003u + n * 7919u + f;
      const std::string what = fonts[f].label + "; session " + std::to_string(n) +
                               " of KDJ_SESSION_SEED=" + std::to_string(seed) +
                               " KDJ_SESSION_KEYS=" + std::to_string(keys);
      SCOPED_TRACE(what);
      Watchdog watchdog(what, limit);
      RandomSession session(fonts[f], session_seed, keys);
      const fs::path dir = temp_dir();
      session.run(dir);
      EXPECT_TRUE(session.reached.count("table")) << "the table was never shown";
      EXPECT_EQ(session.reached.count("dot editor") != 0, fonts[f].editable)
          << "the editor opened, or never opened";
      for (const auto& [name, times] : session.reached) reached[name] += times;
      if (verbose) {
        std::printf("%s:\n", what.c_str());
        for (const auto& [name, times] : session.reached)
          std::printf("  %6ld %s\n", times, name.c_str());
      }
      if (!HasFailure()) fs::remove_all(dir);
      progress.session_done();
    }
  }
  // The sessions are only as good as the screens they reach. The fixed sequences reach them
  // all; for other seeds a miss is only reported.
  std::vector<std::string> missed;
  for (const auto& p : probes())
    if (!reached.count(p.name)) missed.push_back(p.name);
  for (const char* event : {"glyph written", "page scrolled", "name written",
                            "rebuilt file written", "program started again", "mouse moved"})
    if (!reached.count(event)) missed.push_back(event);
  const bool fixed = std::getenv("KDJ_SESSION_SEED") == nullptr;
  for (const auto& m : missed) {
    if (fixed)
      ADD_FAILURE() << "never reached: " << m;
    else
      std::printf("never reached: %s\n", m.c_str());
  }
}

}  // namespace
}  // namespace kdjtest
