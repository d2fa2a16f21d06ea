// libFuzzer target, differential: the editor's loader (its DOS reads on the emulated PC, the
// file in memory) and the FONTX2 library's reader on the same arbitrary file must agree on
// what it holds: the blocks, in pages that cover exactly the codes each entry holds glyphs for;
// where the glyphs lie; and read-only exactly where the library says the file may not be
// written in place. The editor refuses what it cannot show (message 2 or 3) by rules of its
// own, checked here from the file's bytes. Each file is loaded twice: as the editor opens it,
// and with /BIG (glyphs up to 64 dots, in smaller pages).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fontx/reader.h"
#include "pc/host_files.h"
#include "pc/pc.h"
#include "program/program.h"
#include "run/font_loader.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "the editor's loader and the FONTX2 reader disagree: %s\n", what);
    std::abort();
  }
}

uint8_t byte_at(const std::string& bytes, size_t at) {
  return at < bytes.size() ? static_cast<uint8_t>(bytes[at]) : 0;  // DOS reads zeros past the end
}

struct Loaded {
  bool refused = false;
  int message = 0;
  kdj::FontFile font;
};

Loaded load(const std::string& bytes, bool big) {
  auto files = std::make_shared<pc::MemoryFiles>();
  files->put("F.FNT", bytes);
  pc::PcConfig config;
  config.dos.files = files;
  pc::Pc machine(config);
  kdj::Program p(machine);
  p.font_path = "F.FNT";
  p.big_glyphs = big;
  Loaded l;
  try {
    kdj::load_font(p);
  } catch (const kdj::ProgramEnd&) {
    l.refused = true;
    l.message = machine.ending.message;
  }
  machine.dos.close_all();
  l.font = p.font;
  return l;
}

// The pages cover the codes each entry holds glyphs for, in table order, each page inside
// one block, and each block's glyphs start where the reader says.
void compare_pages(const kdj::FontFile& f, const fontx::Reading& r) {
  check(f.page_start.size() == static_cast<size_t>(f.page_total) &&
            f.page_size.size() == static_cast<size_t>(f.page_total),
        "page table size");
  size_t page = 0;
  int64_t at = f.header_length;
  for (const fontx::TableEntry& e : r.table) {
    const std::optional<fontx::Block> held = r.held_block(e);
    if (!held) continue;
    check(static_cast<uint64_t>(at) == e.offset, "where a block's glyphs start");
    for (uint32_t code = held->first; code <= held->last; ++page) {
      check(page < f.page_size.size(), "fewer pages than codes");
      check(f.page_start[page] == code, "a page's first code");
      const uint32_t n = f.page_size[page];
      check(n >= 1 && code + n - 1 <= held->last, "a page outside its block");
      code += n;
      at += int64_t{n} * f.bytes_per_glyph;
    }
  }
  check(page == f.page_size.size(), "more pages than codes");
  check(kdj::page_position(f, f.page_total) == at - f.header_length, "the position rule");
}

// The pages of a single-byte font: codes 0 to 255 in order.
void compare_single_byte_pages(const kdj::FontFile& f) {
  uint32_t code = 0;
  for (int32_t page = 0; page < f.page_total; ++page) {
    check(f.page_start[static_cast<size_t>(page)] == code, "a single-byte page's first code");
    code += f.page_size[static_cast<size_t>(page)];
  }
  check(code == 256, "single-byte pages that do not hold 256 codes");
  check(kdj::page_position(f, f.page_total) == 256 * int64_t{f.bytes_per_glyph},
        "the position rule");
}

void compare(const std::string& bytes, const Loaded& l, const fontx::Reading& r, int largest) {
  if (!r.has_signature) {
    const bool headerless = !bytes.empty() && bytes.size() % 256 == 0;
    if (!headerless) return check(l.refused && l.message == 2, "no font, yet not refused");
    if (bytes.size() / 256 > static_cast<size_t>(largest))
      return check(l.refused && l.message == 3, "too tall, yet shown");
    check(!l.refused, "a headerless font refused");
    check(l.font.header_length == 0 && l.font.code_type == 0, "a headerless font's layout");
    compare_single_byte_pages(l.font);
    return check(!l.font.read_only, "a headerless font read-only");
  }
  const int width = byte_at(bytes, 14), height = byte_at(bytes, 15);
  if (width > largest || height > largest)
    return check(l.refused && l.message == 3, "too large, yet shown");
  if (r.has_header && r.double_byte()) {
    // The entries of the stated table: one that ends before it starts is refused.
    const size_t stated = std::min<size_t>(static_cast<size_t>(r.stored_count), r.table.size());
    for (size_t i = 0; i < stated; ++i)
      if (r.table[i].block.last < r.table[i].block.first)
        return check(l.refused && l.message == 2, "a reversed stated block, yet shown");
  }
  check(!l.refused, "a font refused");
  const kdj::FontFile& f = l.font;
  check(f.file_length == bytes.size(), "the length");
  check(f.code_type == byte_at(bytes, 16), "the code type");
  const size_t glyph = static_cast<size_t>((width + 7) / 8 * height);
  check(static_cast<size_t>(f.bytes_per_glyph) == glyph, "the glyph size");
  if (f.code_type == 0) {
    check(f.header_length == 17, "a single-byte font's layout");
    compare_single_byte_pages(f);
    const bool whole = glyph > 0 && 17 + 256 * glyph <= bytes.size();
    if (r.has_header) check(r.expected_size == 17 + 256 * glyph, "a single-byte font's length");
    return check((f.read_only != 0) == !whole, "read-only");
  }
  if (!r.has_header) {
    // Signature and code type, but the file ends before the count byte.
    check(f.page_total == 0 && f.header_length == 18, "a header cut before the count");
    return check(f.read_only != 0, "a cut header, yet writable");
  }
  check(static_cast<uint64_t>(f.header_length) == r.glyphs_at, "where the glyphs start");
  compare_pages(f, r);
  const bool writable = glyph > 0 && !r.has(fontx::FaultKind::table_truncated) &&
                        !r.has(fontx::FaultKind::wrapped_count) && r.expected_size <= r.size;
  check((f.read_only != 0) == !writable, "read-only");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fontx::MemorySource source(bytes);
  const fontx::Reading reading = fontx::read(source);
  compare(bytes, load(bytes, false), reading, kdj::kGlyphSide);
  compare(bytes, load(bytes, true), reading, kdj::kBigGlyphSide);
  return 0;
}
