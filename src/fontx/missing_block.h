// Whole glyphs past the ones a block table accounts for most often belong to a block whose
// table entry a converter dropped: the last one, its glyphs after all the others, or the
// first one, its glyphs before them (every stated block then takes another block's glyphs).
// The glyphs themselves say which: spaces blank, the full block full, characters that look
// alike drawn alike, and how well each placement matches another font's glyphs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codes/unicode.h"
#include "fontx/font.h"
#include "fontx/reader.h"
#include "result/result.h"

namespace fontx {

enum class Extra : uint8_t { first, last };
const char* extra_name(Extra where);  // "first", "last"

// Where the missing block stood and the codes it held.
struct Placement {
  Extra where = Extra::last;
  std::vector<Block> blocks;  // its codes in file order; empty when no run of codes fits
};

// The codes of a placement in the file's own words: "U+0001-U+0195" or "EA80-EAA4".
std::string codes_text(const Placement& placement, bool unicode);

// Glyphs of other fonts to compare with, by code point.
class ReferenceGlyphs {
 public:
  virtual ~ReferenceGlyphs() = default;
  // The glyph of a character: rows of (width + 7) / 8 bytes; false when no font has it.
  virtual bool glyph(uint32_t point, std::string& pattern, int& width, int& height) = 0;
  // What the glyphs come from, for the report.
  virtual std::string name() const = 0;
};

enum class Strength : uint8_t { none, weak, strong, decisive };
const char* strength_name(Strength strength);  // "does not decide", "weakly", ...

// The likeliest run of codes for the glyphs standing on one side, among every run weighed
// there.
struct SideWeighing {
  Placement best;                   // no blocks when no run of codes fits there
  Strength codes = Strength::none;  // how strongly it beats every other run of the side
  size_t runs = 0;                  // the runs of codes weighed there
  std::string runner_up;            // the next likeliest run's codes, "" when there is none
};

struct Weighing {
  size_t extra = 0;  // whole glyphs past the table's; 0: nothing to weigh
  // The likeliest placement of every one weighed (both sides, every run of codes that the
  // codes no stated block holds leave room for), and how strongly it beats every other one.
  std::optional<Placement> favoured;
  Strength strength = Strength::none;
  Strength side = Strength::none;     // how strongly its side beats every placement on the other
  SideWeighing sides[2];              // by Extra
  std::vector<std::string> evidence;  // what was found, one line each
  // One line for a report: where the evidence puts the glyphs and how strongly, or why it
  // does not decide.
  std::string summary;
  bool decides() const { return favoured && strength >= Strength::strong; }
  const SideWeighing& at(Extra where) const { return sides[static_cast<size_t>(where)]; }
};

// Weighs where the whole glyphs past a double-byte file's table belong: before the first
// block's glyphs or after the last's, as every run of codes no stated block holds: below the
// lowest, above the highest (to FFFFh, or the end of Shift-JIS), and, in a Unicode-coded file,
// from each start of a block of the standard. Every placement is weighed with the same
// evidence. `reference` may be nullptr; `codes` maps code points to Shift-JIS codes for a
// Shift-JIS file.
Weighing weigh_missing_block(const Reading& reading, const Source& source,
                             codes::UnicodeCodes& codes, ReferenceGlyphs* reference);

// Why a missing block has no placement.
enum class PlacementError : uint8_t {
  no_extra_glyphs,  // the file holds no whole glyphs past its table's
  codes_mismatch,   // the codes given are not as many as the glyphs
};

// The placement of the missing block at `where` with the given codes, when they are as many
// as the glyphs there are.
result::Result<Placement, PlacementError> placement_at(const Reading& reading, Extra where,
                                                       const Block& codes);

// The reading with the missing block's entry put back into its table, and the stated
// blocks' glyphs where that puts them: what load and repair then take.
Reading with_missing_block(const Reading& reading, const Placement& placement);

}  // namespace fontx
