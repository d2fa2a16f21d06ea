// Reading FONTX2 files as they are found: the reader never fails. It reports what the header
// and block table say, what the file's length says, and every fault it finds, and then takes
// the glyphs the file really holds, as careful readers place them.
//
// Only the header and the block table are read to check a file; glyphs are read when they are
// asked for, so a huge file is checked without being loaded.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fontx/font.h"
#include "fontx/layout.h"

namespace fontx {

// Random access to a file's bytes.
class Source {
 public:
  virtual ~Source() = default;
  virtual uint64_t size() const = 0;
  // Copies `n` bytes from `at` to `out`; false when they are not all there or cannot be read.
  virtual bool read(uint64_t at, size_t n, char* out) const = 0;
};

class MemorySource final : public Source {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  bool read(uint64_t at, size_t n, char* out) const override;

 private:
  std::string_view bytes_;
};

enum class Severity : uint8_t { error, warning, note };

// Each kind has a stable name for scripts (fault_name).
enum class FaultKind : uint8_t {
  empty_file,          // error: no bytes at all
  no_signature,        // error: not "FONTX2"; the likely headerless shapes are in `shapes`
  short_header,        // error: the file ends inside the header
  zero_size,           // error: width or height 0
  unknown_code_type,   // error: code type neither 0 nor 1; read as double-byte
  table_truncated,     // error: the file ends inside the block table
  wrapped_count,       // error: the count byte wrapped past 255
  trailing_data,       // error: bytes past the glyphs the blocks account for
  truncated,           // error: the file is shorter than its blocks need
  short_single_byte,   // error: a single-byte file short of its 256 glyphs
  no_blocks,           // warning: a double-byte file with an empty table
  reversed_blocks,     // warning: blocks that end before they start (an error where their
                       // glyphs are there: see Reading::reversed_hold_glyphs)
  dead_blocks,         // warning: FFFF..FFFF repeated
  repeated_blocks,     // warning: a block given again
  overlapping_blocks,  // warning: blocks that share codes
  unordered_blocks,    // warning: a block starting below the one before it
  touching_blocks,     // note: blocks that could be one
  not_shift_jis,       // note: codes outside Shift-JIS, likely another code (Unicode)
  blank_name,          // note: the name is all blanks or NULs
  over_editor_size,    // note: wider or taller than the editor opens (24 dots)
  // Notes of what a program finds beyond the header and table (see missing_block.h, and
  // padding_dots below); read() itself gives none of them.
  missing_block,  // note: where the evidence puts glyphs that no table entry names
  padding_dots,   // note: glyphs with dots set past the width
};

struct Fault {
  Severity severity;
  FaultKind kind;
  std::string message;  // one line, no file name, no final full stop
};

const char* severity_name(Severity severity);  // "error", "warning", "note"
const char* fault_name(FaultKind kind);        // e.g. "wrapped-count"

enum class NamePadding : uint8_t { none, blanks, nuls, blank };
const char* padding_name(NamePadding padding);  // "none", "blanks", "nuls", "blank"

// One entry of the block table as stored, with where its glyphs lie in the file.
struct TableEntry {
  Block block;      // may end before it starts
  uint64_t offset;  // file offset of the glyph of block.first
};

// A shape a file without a header may have: 256 glyphs, or the 8836 of a full Shift-JIS grid.
struct Shape {
  int width, height;
  CodeType code_type;
  size_t glyphs;
};

// The largest glyph side the editor opens: 24 dots, or 64 with its /BIG option.
constexpr int kEditorMaxSize = 24;
constexpr int kEditorBigMaxSize = 64;

struct Reading {
  uint64_t size = 0;      // the file's length
  std::string signature;  // bytes 0..5 (fewer in a shorter file)
  bool has_signature = false;
  bool has_header = false;  // every header field is there
  std::string name;         // the 8 name bytes
  NamePadding name_padding = NamePadding::none;
  int width = 0, height = 0;
  int code_type_byte = 0;
  CodeType code_type = CodeType::single_byte;
  int stored_count = 0;    // the count byte
  size_t block_count = 0;  // the count the file's length confirms (stored_count unless wrapped)
  std::vector<TableEntry> table;  // the entries of block_count that lie in the file
  uint64_t glyphs_at = 0;         // where the glyph data starts
  size_t glyph_count = 0;         // glyphs the header and table account for
  uint64_t expected_size = 0;     // header, table and those glyphs
  bool unicode_codes = false;     // double-byte codes outside Shift-JIS that Unicode uses
  // Reversed blocks hold the glyphs of their codes read the other way round: only so does the
  // table account for the file's length.
  bool reversed_hold_glyphs = false;
  std::vector<Shape> shapes;  // headerless files only
  std::vector<Fault> faults;

  size_t glyph_size() const { return fontx::glyph_size(width, height); }
  bool double_byte() const { return code_type == CodeType::double_byte; }
  // Whether the file has any fault of the severity.
  bool has(Severity severity) const { return first(severity) != nullptr; }
  bool has(FaultKind kind) const;
  // The first fault of the severity, or nullptr.
  const Fault* first(Severity severity) const;
  // Whether glyphs can be taken from it: a header with a nonzero size.
  bool holds_glyphs() const { return has_header && glyph_size() > 0; }
  // The codes an entry holds glyphs for: its block, a reversed one read the other way round
  // when reversed_hold_glyphs, else none.
  std::optional<Block> held_block(const TableEntry& entry) const;
};

// Reads the header and the block table and finds the faults they and the length show.
Reading read(const Source& source);

// The glyphs the table accounts for that have dots set past the width (in the padding bits
// of a row): no reader shows them, and the exports drop them. Read piece by piece.
size_t glyphs_with_padding_dots(const Reading& reading, const Source& source);

// What loading found that the font does not show.
struct LoadNotes {
  size_t padded_glyphs = 0;    // blank glyphs added to a short single-byte file
  size_t lost_codes = 0;       // codes of the table whose glyph is not whole in the file
  size_t shadowed_codes = 0;   // codes held by an earlier block too (the first one wins)
  size_t unplaced_glyphs = 0;  // whole glyphs past the table's, which no code names
};

// The glyphs the file holds, as careful readers place them: the first block that holds a code
// wins, reversed blocks hold nothing (or their codes the other way round, see held_block), a code
// whose glyph is not whole in the file is left out, and a short single-byte file is padded with
// blank glyphs. A double-byte font comes back with its blocks the ascending runs of its codes,
// possibly more than a file can hold (see pack in font.h). Fails when the file holds no glyphs
// (no header, zero size) or cannot be read.
result::Result<Font, LoadError> load(const Reading& reading, const Source& source,
                                     LoadNotes* notes = nullptr);

}  // namespace fontx
