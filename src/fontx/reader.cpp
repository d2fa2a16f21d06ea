/*
 * Turns a font file's bytes into a Reading, which is decoded fields plus a list of faults, and on
 * request into a Font. read() hands a Checker the Source and an empty Reading; the Checker decodes
 * the header, takes the single-byte or double-byte path, compares the file's length with the
 * computed layout and then judges the block table. load() and glyphs_with_padding_dots() need that
 * Reading and a Source of the same file, because they use its offsets, counts and
 * reversed_hold_glyphs instead of decoding again. load() puts the glyphs of a double-byte font in
 * ascending code order, whatever the order of the table.
 */
#include "fontx/reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "fontx/codes.h"
#include "fontx/layout.h"
#include "fontx/readers.h"

namespace fontx {

bool MemorySource::read(uint64_t at, size_t n, char* out) const {
  // The start is tested first so that the subtraction cannot wrap below zero. Comparing n with the
  // remainder also avoids forming at + n, which could overflow for a huge `at`.
  if (at > bytes_.size() || n > bytes_.size() - at) return false;
  std::memcpy(out, bytes_.data() + at, n);
  return true;
}

const char* severity_name(Severity severity) {
  switch (severity) {
    case Severity::error:
      return "error";
    case Severity::warning:
      return "warning";
    case Severity::note:
      return "note";
  }
  // Reached only by a value outside the enumeration; the switch has no default.
  return "?";
}

const char* fault_name(FaultKind kind) {
  // Indexed by the enumerator's value, so the order must match FaultKind entry for entry. A kind
  // added in the middle of the enum needs its name at the same place here, or the later names
  // shift by one.
  static const char* const names[] = {
      "empty-file",        "no-signature",      "short-header",       "zero-size",
      "unknown-code-type", "table-truncated",   "wrapped-count",      "trailing-data",
      "truncated",         "short-single-byte", "no-blocks",          "reversed-blocks",
      "dead-blocks",       "repeated-blocks",   "overlapping-blocks", "unordered-blocks",
      "touching-blocks",   "not-shift-jis",     "blank-name",         "over-editor-size",
      "missing-block",     "padding-dots",
  };
  return names[static_cast<size_t>(kind)];
}

const char* padding_name(NamePadding padding) {
  // In the order of NamePadding, whose value is the index.
  static const char* const names[] = {"none", "blanks", "nuls", "blank"};
  return names[static_cast<size_t>(padding)];
}

// Faults stand in the order they were found, so this is the earliest one, not the gravest. The
// pointer goes into `faults` and is void once that vector grows or the Reading is gone.
const Fault* Reading::first(Severity severity) const {
  auto it = std::find_if(faults.begin(), faults.end(),
                         [&](const Fault& f) { return f.severity == severity; });
  return it == faults.end() ? nullptr : &*it;
}

// Both blocks() and load() ask here which codes an entry holds, so the check and the loading agree
// on how a reversed block is read.
std::optional<Block> Reading::held_block(const TableEntry& e) const {
  return fontx::held_block(e.block, reversed_hold_glyphs);
}

bool Reading::has(FaultKind kind) const {
  return std::any_of(faults.begin(), faults.end(), [&](const Fault& f) { return f.kind == kind; });
}

namespace {

// 8836, the glyphs of a grid of 94 rows by 94 cells.
constexpr size_t kGridGlyphs = 94 * 94;

std::string block_text(const Block& b) {
  return hex(b.first, 4) + "-" + hex(b.last, 4);
}

// Judges the padding by the first byte after the last character that is neither blank nor NUL.
// "AB" followed by one blank and five NULs therefore counts as blanks.
NamePadding padding_of(const std::string& name) {
  // The length 2 is needed: without it the string would end at the NUL and only blanks would be
  // looked for.
  size_t end = name.find_last_not_of(std::string(" \0", 2));
  if (end == std::string::npos) return NamePadding::blank;
  if (end + 1 == name.size()) return NamePadding::none;
  return name[end + 1] == ' ' ? NamePadding::blanks : NamePadding::nuls;
}

// Which readers take glyphs larger than the editor's (readers.h).
std::string size_note(size_t glyph_bytes) {
  return "larger than the 24 x 24 dots the editor opens without its /BIG option; " +
         readers_of(glyph_bytes);
}

// Fills one Reading from one Source, both held by reference, so both must outlive it. The steps
// pass their results on through r_, and each relies on the fields set before it.
class Checker {
 public:
  Checker(const Source& source, Reading& r) : source_(source), r_(r) {}

  // Fills the Reading as far as the file allows; an early return leaves the later fields at their
  // defaults. has_header is set only once the fields that the code type needs are in hand, and
  // holds_glyphs() depends on it.
  void run() {
    r_.size = source_.size();
    if (r_.size == 0) return fault(Severity::error, FaultKind::empty_file, "the file is empty");
    char head[kDoubleByteHeader] = {};
    // A file may be shorter than the longer, double-byte header, so only the bytes that exist are
    // asked for; `have` then decides how much can be decoded.
    size_t have = static_cast<size_t>(std::min<uint64_t>(r_.size, sizeof head));
    if (!source_.read(0, have, head)) return;
    r_.signature.assign(head, std::min<size_t>(have, 6));
    r_.has_signature = has_signature(r_.signature);
    // Tested before the length, so a ten-byte file without the signature is reported as having
    // none, not as having a short header.
    if (!r_.has_signature) return headerless();
    if (have < kSingleByteHeader)
      return fault(Severity::error, FaultKind::short_header,
                   "the file ends inside the header (" + count_of(r_.size, "byte", "bytes") +
                       ", a header is 17)");
    const Header h = decode_header(std::string_view(head, have));
    r_.name = h.name;
    r_.name_padding = padding_of(r_.name);
    r_.width = h.width;
    r_.height = h.height;
    r_.code_type_byte = h.code_type;
    // Any nonzero byte selects double-byte. A code type of 2 takes that path and also gets the
    // unknown_code_type fault below, which does not stop the reading.
    r_.code_type = r_.code_type_byte == 0 ? CodeType::single_byte : CodeType::double_byte;
    if (r_.name_padding == NamePadding::blank)
      fault(Severity::note, FaultKind::blank_name, "the name is blank");
    if (r_.width == 0 || r_.height == 0)
      fault(Severity::error, FaultKind::zero_size,
            "the glyphs are " + std::to_string(r_.width) + " x " + std::to_string(r_.height) +
                " dots: no reader can show them");
    else if (r_.width > kEditorMaxSize || r_.height > kEditorMaxSize)
      fault(Severity::note, FaultKind::over_editor_size, size_note(r_.glyph_size()));
    if (r_.code_type_byte > 1)
      fault(Severity::error, FaultKind::unknown_code_type,
            "code type " + std::to_string(r_.code_type_byte) +
                " is neither 0 (single-byte) nor 1 (double-byte); read as double-byte");
    if (!r_.double_byte()) return single_byte();
    if (have < kDoubleByteHeader)
      return fault(Severity::error, FaultKind::short_header,
                   "the file ends before the block count (byte 17)");
    r_.has_header = true;
    // The cast comes first because char may be signed: a count byte of 200 would otherwise be
    // stored as -56.
    r_.stored_count = static_cast<uint8_t>(head[kBlockCountAt]);
    double_byte();
  }

 private:
  void fault(Severity severity, FaultKind kind, std::string message) {
    r_.faults.push_back({severity, kind, std::move(message)});
  }

  void headerless() {
    fault(Severity::error, FaultKind::no_signature,
          "no FONTX2 signature" + shapes_text() +
              (r_.shapes.empty() ? "; its length fits no headerless font" : ""));
  }

  // Fills r_.shapes as well as returning the text for the message. A shape fits when the length
  // divides evenly into 256 or 8836 glyphs, and a glyph into rows of 1 to 4 bytes with at most 255
  // rows. For 4096 bytes a glyph has 16 bytes, which gives 8x16, 16x8 and 32x4, while 3 bytes a
  // row does not divide 16. Widths are whole bytes, so a font 12 dots wide would be listed as 16.
  std::string shapes_text() {
    for (size_t glyphs : {kSingleByteGlyphs, kGridGlyphs}) {
      if (r_.size % glyphs != 0) continue;
      uint64_t size = r_.size / glyphs;
      CodeType type = glyphs == kGridGlyphs ? CodeType::double_byte : CodeType::single_byte;
      for (uint64_t stride = 1; stride <= 4; ++stride) {
        if (size % stride != 0 || size / stride > 255) continue;
        r_.shapes.push_back(
            {static_cast<int>(8 * stride), static_cast<int>(size / stride), type, glyphs});
      }
    }
    std::string text;
    for (const Shape& s : r_.shapes)
      text += (text.empty() ? "; headerless, likely " : " or ") + std::to_string(s.width) + "x" +
              std::to_string(s.height) +
              (s.code_type == CodeType::single_byte ? " single-byte" : " double-byte grid");
    return text;
  }

  void single_byte() {
    r_.has_header = true;
    // length() compares against the fields copied from this layout, so they must be set before it
    // is called.
    const Layout l = single_byte_layout(r_.size, r_.glyph_size(), kSingleByteHeader);
    r_.glyphs_at = l.glyphs_at;
    r_.glyph_count = static_cast<size_t>(l.glyph_count);
    r_.expected_size = l.expected_size;
    length(FaultKind::short_single_byte);
  }

  // Faults of the length against the expected size.
  void length(FaultKind short_kind) {
    // For 8x16 glyphs after a 17-byte header, 256 glyphs need 17 + 4096 = 4113 bytes. A file of
    // 4145 has 32 bytes over, two whole glyphs; a file of 4000 holds 3983 / 16 = 248 whole glyphs
    // and is 113 bytes short.
    uint64_t size = r_.glyph_size();
    // With a side of 0 there is no glyph size to divide by, and zero_size has been reported
    // already.
    if (size == 0) return;
    if (r_.size > r_.expected_size) {
      uint64_t extra = r_.size - r_.expected_size;
      std::string what = count_of(extra, "byte", "bytes") + " past the last glyph";
      // An excess of whole glyphs suggests glyphs that the table does not name, so the message
      // says so; any other excess is given as whole glyphs and leftover bytes.
      if (extra % size == 0)
        what += " (" + count_of(extra / size, "glyph", "glyphs") + " with no table entry" +
                (r_.double_byte()
                     ? ": a block missing from the table, its glyphs before the first block's or "
                       "after the last's)"
                     : ")");
      else
        what += " (" + count_of(extra / size, "whole glyph", "whole glyphs") + " and " +
                count_of(extra % size, "byte", "bytes") + ")";
      fault(Severity::error, FaultKind::trailing_data, what);
    } else if (r_.size < r_.expected_size) {
      // The comparison guards the unsigned subtraction for a file that ends before its glyph data
      // starts.
      uint64_t held = r_.size > r_.glyphs_at ? (r_.size - r_.glyphs_at) / size : 0;
      if (short_kind == FaultKind::short_single_byte)
        fault(Severity::error, short_kind,
              "holds " + std::to_string(held) + " of its 256 glyphs (" +
                  count_of(r_.expected_size - r_.size, "byte", "bytes") + " short)");
      else
        fault(Severity::error, short_kind,
              "truncated: " +
                  count_of(r_.glyph_count - std::min<uint64_t>(held, r_.glyph_count), "glyph is",
                           "glyphs are") +
                  " missing (" + count_of(r_.expected_size - r_.size, "byte", "bytes") + " short)");
    }
  }

  void double_byte() {
    // The stated table as far as it lies in the file; the layout reads more only when a
    // wrapped count could account for the file.
    const uint64_t room = (r_.size - kDoubleByteHeader) / kEntrySize;
    // The smaller of what the file has room for and what the count byte says. The layout still
    // gets the full stated count beside these entries, so it can tell a table that was cut short.
    const size_t stated = static_cast<size_t>(std::min<uint64_t>(room, r_.stored_count));
    std::vector<Block> entries;
    if (!entries_at(0, stated, entries)) return;
    const size_t count = static_cast<size_t>(r_.stored_count);
    result::Result<Layout, LoadError> layout =
        double_byte_layout(r_.size, r_.glyph_size(), count, std::move(entries),
                           [this](size_t from, size_t n, std::vector<Block>& out) {
                             return entries_at(from, n, out);
                           });
    // On failure the table and counts stay empty, while has_header is already true.
    if (!layout) return;
    const Layout& l = *layout;
    if (l.table_truncated)
      fault(Severity::error, FaultKind::table_truncated,
            "the block table runs past the end of the file: " + std::to_string(l.entries.size()) +
                " of " + count_of(count, "block", "blocks") + " are there, and no glyph");
    // A wrapped count differs from the true one by a multiple of 256: a byte of 44 in a file of
    // 300 blocks is reported as 44 + 1 x 256.
    if (l.wrapped)
      fault(Severity::error, FaultKind::wrapped_count,
            "the block count byte says " + std::to_string(r_.stored_count) + " but the file " +
                "holds " + std::to_string(l.block_count) + " blocks exactly (" +
                std::to_string(r_.stored_count) + " + " +
                std::to_string((l.block_count - count) / 256) +
                " x 256): the count wrapped past 255");
    r_.block_count = l.block_count;
    // Must be set before blocks() runs, since held_block() reads it.
    r_.reversed_hold_glyphs = l.reversed_hold_glyphs;
    r_.table.reserve(l.entries.size());
    // Each entry's offset is the glyph start plus the glyphs of the entries before it. With
    // 32-byte glyphs, 8140-817E holds 63, so the next entry lies 2016 bytes further on. A reversed
    // 8180-8170 adds nothing, or 17 glyphs when reversed blocks hold theirs; either way it keeps
    // its row in the table.
    uint64_t held = 0;  // glyphs of the blocks so far
    for (const Block& b : l.entries) {
      r_.table.push_back({b, l.glyphs_at + held * r_.glyph_size()});
      if (std::optional<Block> h = l.held(b)) held += h->size();
    }
    r_.glyphs_at = l.glyphs_at;
    r_.glyph_count = static_cast<size_t>(l.glyph_count);
    r_.expected_size = l.expected_size;
    // A cut-off table has had its own fault, which already says that no glyph is there, so the
    // length is not reported a second time.
    if (!l.table_truncated) length(FaultKind::truncated);
    blocks();
  }

  // Entries [from, from + n) of the block table.
  bool entries_at(size_t from, size_t n, std::vector<Block>& out) {
    std::string bytes(kEntrySize * n, '\0');
    if (!source_.read(kDoubleByteHeader + kEntrySize * uint64_t{from}, bytes.size(), bytes.data()))
      return false;
    const std::vector<Block> read = decode_entries(bytes, n);
    out.insert(out.end(), read.begin(), read.end());
    return true;
  }

  // Faults of the table itself.
  void blocks() {
    if (r_.table.empty() && !r_.has(FaultKind::table_truncated))
      return fault(Severity::warning, FaultKind::no_blocks, "the block table is empty");
    size_t reversed = 0, dead = 0, unordered = 0, not_sjis = 0;
    const Block* first_reversed = nullptr;
    Block first_unordered, first_not_sjis;
    std::optional<Block> previous;
    std::vector<Block> valid;
    for (const TableEntry& e : r_.table) {
      // The postfix count is zero only the first time, so this counts each reversed block and
      // remembers the first. The same idiom is used for the other faults below. The pointer goes
      // into r_.table, which no longer changes here.
      if (e.block.last < e.block.first && !reversed++) first_reversed = &e.block;
      std::optional<Block> held = r_.held_block(e);
      if (!held) continue;
      const Block b = *held;
      // A held block never ends before it starts, so one starting at FFFF is FFFF-FFFF.
      if (b.first == 0xFFFF) ++dead;
      // Compared with the held block just before, not with the highest so far: starts of 8140,
      // 8340, 8240, 8260 count once, at 8240. Entries that hold nothing are passed over.
      if (previous && b.first < previous->first && !unordered++) first_unordered = e.block;
      if (!is_shift_jis_block(b) && !not_sjis++) first_not_sjis = b;
      previous = b;
      valid.push_back(b);
    }
    if (reversed && r_.reversed_hold_glyphs)
      fault(Severity::error, FaultKind::reversed_blocks,
            count_of(reversed, "block ends", "blocks end") + " before " +
                (reversed == 1 ? "it starts" : "they start") + " (first " +
                block_text(*first_reversed) + "); read the other way round (" +
                block_text({first_reversed->last, first_reversed->first}) +
                ") they make the file's length exact: their glyphs are there, and readers that "
                "pass over them take every later block's glyphs from the wrong place");
    else if (reversed)
      fault(Severity::warning, FaultKind::reversed_blocks,
            count_of(reversed, "block ends", "blocks end") + " before " +
                (reversed == 1 ? "it starts" : "they start") + " (first " +
                block_text(*first_reversed) + "); they hold no glyphs");
    if (dead > 1)
      fault(Severity::warning, FaultKind::dead_blocks,
            count_of(dead, "block", "blocks") + " FFFF-FFFF, a converter's filler; readers use " +
                "the first one's glyph only");

    // Equal blocks must end up adjacent for the repeat test below, hence the second key. Pointers
    // into `valid` are taken only after this sort, which would move what they point at.
    std::stable_sort(valid.begin(), valid.end(), [](const Block& a, const Block& b) {
      return a.first != b.first ? a.first < b.first : a.last < b.last;
    });
    size_t repeated = 0, overlapping = 0, touching = 0;
    const Block* first_repeated = nullptr;
    const Block* first_overlap = nullptr;
    // 32 bits wide because a block ending at FFFF puts this at 10000h, which 16 bits would turn
    // into 0. After 8140-817E it is 817F: a block starting at 8150 overlaps, one at 817F touches,
    // one at 8180 does neither.
    uint32_t reach = 0;  // one past the highest code of the blocks so far
    for (size_t i = 0; i < valid.size(); ++i) {
      const Block& b = valid[i];
      if (i > 0 && b == valid[i - 1]) {
        // Repeated FFFF blocks were counted as dead above and are not reported again here.
        if (b.first != 0xFFFF && !repeated++) first_repeated = &b;
        continue;
      }
      if (i > 0 && b.first < reach) {
        if (!overlapping++) first_overlap = &b;
      } else if (i > 0 && b.first == reach) {
        ++touching;
      }
      // The maximum matters for nested blocks: after 8140-81FC and 8150-8160 the reach stays 81FD,
      // so 8180-819E is still seen to overlap the first.
      reach = std::max<uint32_t>(reach, uint32_t{b.last} + 1);
    }
    if (repeated)
      fault(Severity::warning, FaultKind::repeated_blocks,
            count_of(repeated, "block is", "blocks are") + " given again (first " +
                block_text(*first_repeated) + "); readers use the first one's glyphs");
    if (overlapping)
      fault(Severity::warning, FaultKind::overlapping_blocks,
            count_of(overlapping, "block shares", "blocks share") + " codes with another (first " +
                block_text(*first_overlap) + "); readers use the first block's glyphs");
    if (unordered)
      fault(Severity::warning, FaultKind::unordered_blocks,
            count_of(unordered, "block starts", "blocks start") + " below the block before " +
                (unordered == 1 ? "it" : "them") + " (first " + block_text(first_unordered) +
                "); readers that scan the whole table, as the common ones do, find every "
                "code, but one that stops at the first block past a code, or searches the "
                "table by halves, misses codes, and the editor shows the pages in the file's "
                "order");
    if (touching)
      fault(Severity::note, FaultKind::touching_blocks,
            count_of(touching, "block continues", "blocks continue") +
                " the one before and could be merged");
    // Judged over the held blocks together, and needed before the note below, whose wording
    // depends on it.
    r_.unicode_codes = is_unicode_coded(valid);
    if (not_sjis)
      fault(Severity::note, FaultKind::not_shift_jis,
            std::to_string(not_sjis) + " of " + count_of(valid.size(), "block", "blocks") +
                " hold codes outside Shift-JIS (first " + block_text(first_not_sjis) +
                (r_.unicode_codes ? "): the file is likely coded in Unicode"
                                  : "): the file is in another code"));
  }

  const Source& source_;
  Reading& r_;
};

// Codes whose glyphs lie one after another in the file, read at once.
struct Span {
  uint16_t code;  // first code
  uint32_t count;
  uint64_t at;
};

}  // namespace

Reading read(const Source& source) {
  Reading reading;
  Checker(source, reading).run();
  return reading;
}

// Goes through the glyph area in file order without looking at codes, so glyphs shadowed by an
// earlier block are counted too.
size_t glyphs_with_padding_dots(const Reading& r, const Source& source) {
  const size_t size = r.glyph_size();
  // A width that is a multiple of 8 fills its bytes and leaves no padding bits to look at.
  if (!r.holds_glyphs() || r.width % 8 == 0) return 0;
  // The smaller end leaves out both trailing data and glyphs the file is too short to hold.
  const uint64_t end = std::min(r.size, r.expected_size);
  // About 64 KiB a read, 2048 glyphs of 32 bytes, and at least one glyph however large it is.
  const size_t per_piece = std::max<size_t>(1, (size_t{1} << 16) / size);
  std::string piece;
  size_t found = 0;
  // Runs only while a whole glyph is left, so each piece has at least one and the loop moves on; a
  // partial last glyph is ignored.
  for (uint64_t at = r.glyphs_at; at + size <= end;) {
    const size_t glyphs = static_cast<size_t>(std::min<uint64_t>(per_piece, (end - at) / size));
    piece.resize(glyphs * size);
    // A failed read ends the count, and the glyphs found up to there are returned.
    if (!source.read(at, piece.size(), piece.data())) break;
    for (size_t i = 0; i < glyphs; ++i)
      found += has_padding_dots(std::string_view(piece).substr(i * size, size), r.width);
    at += piece.size();
  }
  return found;
}

result::Result<Font, LoadError> load(const Reading& r, const Source& source, LoadNotes* notes) {
  using result::error;
  LoadNotes local;
  LoadNotes& n = notes ? *notes : local;
  // Cleared before the first return, so a caller's notes hold no counts from an earlier load, even
  // on failure.
  n = {};
  if (!r.holds_glyphs()) return error(LoadError::no_glyphs, "the file holds no glyphs");
  const auto unreadable = [] { return error(LoadError::unreadable, "the file cannot be read"); };
  const size_t size = r.glyph_size();
  // The end of the last whole glyph in the file. With glyphs at 17, 16 bytes each, a file of 4000
  // gives 17 + 248 x 16 = 3985. A file that ends before its glyphs gives glyphs_at, which means
  // none.
  const uint64_t whole_end =
      r.size < r.glyphs_at ? r.glyphs_at : r.glyphs_at + (r.size - r.glyphs_at) / size * size;
  Font font;
  font.name = r.name;
  font.width = r.width;
  font.height = r.height;
  font.code_type = r.code_type;
  if (!r.double_byte()) {
    // Zeroed in full first, so that glyphs the file lacks stay blank after the read below. Where
    // 248 are held, the last 8 are padding.
    font.glyphs.assign(kSingleByteGlyphs * size, '\0');
    uint64_t held = std::min<uint64_t>(font.glyphs.size(), whole_end - r.glyphs_at);
    if (!source.read(r.glyphs_at, static_cast<size_t>(held), font.glyphs.data()))
      return unreadable();
    n.padded_glyphs = kSingleByteGlyphs - static_cast<size_t>(held / size);
    if (r.size > r.expected_size) n.unplaced_glyphs = (r.size - r.expected_size) / size;
    return font;
  }

  // The file offset of each code's glyph, from the lowest code held to the highest: the first
  // block holding a code wins.
  uint32_t lowest = 0xFFFF, highest = 0;
  for (const TableEntry& e : r.table) {
    if (std::optional<Block> held = r.held_block(e)) {
      lowest = std::min<uint32_t>(lowest, held->first);
      highest = std::max<uint32_t>(highest, held->last);
    }
  }
  constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();
  std::vector<uint64_t> at(lowest <= highest ? highest - lowest + 1 : 0, kNone);
  for (const TableEntry& e : r.table) {
    std::optional<Block> held = r.held_block(e);
    if (!held) continue;
    // The counter has 32 bits so that a block ending at FFFF ends the loop; a 16-bit one would
    // wrap to 0 and go on for ever.
    for (uint32_t c = held->first; c <= held->last; ++c) {
      uint64_t offset = e.offset + uint64_t{c - held->first} * size;
      // Offsets rise with the codes, so once one glyph is not whole the rest of the block is lost
      // too. If the file ends after 60 glyphs of 8140-817E, the loop stops at 817C and counts 3
      // codes.
      if (offset + size > whole_end) {
        n.lost_codes += held->last - c + 1;
        break;
      }
      // The table is walked in file order, so a slot already filled belongs to an earlier block
      // and is kept.
      if (at[c - lowest] != kNone)
        ++n.shadowed_codes;
      else
        at[c - lowest] = offset;
    }
  }
  if (r.size > r.expected_size) n.unplaced_glyphs = (r.size - r.expected_size) / size;

  // Reads coalesced over codes whose glyphs lie one after another in the file.
  std::vector<uint16_t> codes;
  std::vector<Span> spans;
  // Going up by index gives the codes in ascending order, and the spans follow them, so the glyphs
  // read through the spans land in the same order as `codes`.
  for (uint32_t i = 0; i < at.size(); ++i) {
    if (at[i] == kNone) continue;
    const uint32_t c = lowest + i;
    codes.push_back(static_cast<uint16_t>(c));
    // A span grows only while both the code and the file offset follow on. 8140-814F and 8150-815F
    // stored back to back become one read of 32 glyphs; a gap in the codes or a jump in the file
    // starts a new span.
    if (!spans.empty() && spans.back().code + spans.back().count == c &&
        spans.back().at + uint64_t{spans.back().count} * size == at[i])
      ++spans.back().count;
    else
      spans.push_back({static_cast<uint16_t>(c), 1, at[i]});
  }
  // Sized for one glyph a code. The span counts add up to the same number, so `filled` ends at its
  // size; with no codes the font comes back empty and not as an error.
  std::string glyphs(codes.size() * size, '\0');
  size_t filled = 0;
  for (const Span& s : spans) {
    if (!source.read(s.at, s.count * size, glyphs.data() + filled)) return unreadable();
    filled += s.count * size;
  }
  // The glyphs are in code order already: the font's blocks are the runs of the codes.
  font.blocks = runs_of(codes);
  font.glyphs = std::move(glyphs);
  return font;
}

}  // namespace fontx
