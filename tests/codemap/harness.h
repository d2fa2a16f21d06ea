// An emulated PC with a program on it, for in-process tests of the code map, the jump
// screen, the line input field, the name change and the rebuild.
#pragma once

#include <algorithm>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "program/program.h"
#include "screen/keys.h"
#include "support/fonts.h"
#include "support/replay.h"

namespace kdjtest {

// Thrown when the program waits for a key the test did not push.
struct KeysExhausted : std::runtime_error {
  KeysExhausted() : std::runtime_error("keys exhausted") {}
};

namespace key = kdj::key;

// A font driver reader that draws nothing and logs the codes it is asked for, so that a test
// sees which texts were drawn and in what order (a double-byte code as its two bytes).
class RecordingReader : public pc::FontReader {
 public:
  RecordingReader(std::string& log, uint8_t width) : log_(log), width_(width) {}
  uint16_t read(uint16_t code, uint8_t* destination) override {
    if (width_ > 8) log_ += static_cast<char>(code >> 8);
    log_ += static_cast<char>(code & 0xFF);
    std::fill(destination, destination + (width_ + 7) / 8 * 16, 0);
    return 0;
  }
  uint8_t width() const override { return width_; }
  uint8_t height() const override { return 16; }

 private:
  std::string& log_;
  uint8_t width_;
};

struct Harness {
  // Keys are handed to the program one at a time, when it finds the buffer empty, so that
  // the flushes around its key waits do not drop them.
  explicit Harness(pc::PcConfig config = {}) : machine(std::move(config)), p(machine) {
    machine.keyboard.on_empty = [this](bool) {
      if (pending.empty()) throw KeysExhausted();
      machine.keyboard.push(pending.front().key, pending.front().shift);
      pending.pop_front();
    };
    machine.trace.sink = [this](const std::string& line) { trace.push_back(line); };
  }

  // Keys in order; a key of a double-byte character is split into its lead and trail byte.
  void keys(const std::vector<pc::Bytes>& list, uint8_t shift = 0) {
    for (const auto& k : list) {
      if (k.size() == 2 && k[0] != '\0') {
        pending.push_back({k.substr(0, 1), shift});
        pending.push_back({k.substr(1, 1), shift});
      } else {
        pending.push_back({k, shift});
      }
    }
  }
  void text(const std::string& s) {
    for (char c : s) pending.push_back({pc::Bytes(1, c), 0});
  }

  // Writes a font file and opens it as the program's font, with the loaded header and the
  // page table cut from its blocks (pages of at most 192 codes).
  void open_font(const std::filesystem::path& path, const std::string& bytes) {
    write_file(path, bytes);
    FontxView v(bytes);
    kdj::FontFile& f = p.font;
    p.font_path = path.string();
    f.handle = machine.runtime.open(p.font_path, pc::Access::read_write);
    f.font_name = v.name;
    f.glyph_width = static_cast<int16_t>(v.width);
    f.glyph_height = static_cast<int16_t>(v.height);
    f.code_type = static_cast<int16_t>(v.code_type);
    f.header_length = static_cast<int16_t>(v.header_length);
    f.bytes_per_glyph = static_cast<int16_t>(v.bytes_per_glyph);
    f.file_length = static_cast<uint32_t>(bytes.size());
    f.page_start.clear();
    f.page_size.clear();
    for (auto [first, last] : v.blocks) {
      uint32_t start = first;
      int32_t size = last - first + 1;
      while (size > 0) {
        const int32_t n = std::min(size, 192);
        f.page_start.push_back(static_cast<uint16_t>(start));
        f.page_size.push_back(static_cast<uint16_t>(n));
        start += n;
        size -= n;
      }
    }
    f.page_total = static_cast<int32_t>(f.page_start.size());
  }

  // Text output through recording readers: every drawn text is appended to `drawn`, and
  // the trace's file events as "<LINE>" between them.
  void record_text() {
    p.screen.single_byte_reader = &single_recorder;
    p.screen.double_byte_reader = &double_recorder;
    machine.trace.sink = [this](const std::string& line) {
      trace.push_back(line);
      drawn += "<" + line + ">";
    };
  }

  bool traced(const std::string& prefix) const {
    for (const auto& l : trace)
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }

  // Declared before the machine: its devices still trace while they close.
  std::vector<std::string> trace;
  std::string drawn;
  std::deque<pc::KeyEntry> pending;
  pc::Pc machine;
  kdj::Program p;
  RecordingReader single_recorder{drawn, 8};
  RecordingReader double_recorder{drawn, 16};
};

}  // namespace kdjtest
