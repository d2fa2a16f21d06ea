/*
 * Turns a reading of a FONTX2 file into a font that encode accepts, with a list of what changed.
 * Whole glyphs past the table are first given a place by missing_block; then the reading, restored
 * or as it came, goes through load, and a double-byte font through pack, before encode makes the
 * bytes that are compared with the file. The list grows in that same order. A step that fails ends
 * the work with a RepairError, and no partial font is returned.
 */
#include "fontx/repair.h"

#include <algorithm>

#include "codes/unicode.h"
#include "fontx/missing_block.h"
#include "fontx/writer.h"

namespace fontx {

namespace {

// Whether the file's bytes are `bytes` exactly.
bool same_as_file(const std::string& bytes, const Source& source) {
  // With the sizes equal, the one read below covers the whole file. A read that fails counts as a
  // difference, so repair then reports the rewrite as needed.
  if (bytes.size() != source.size()) return false;
  std::string file(bytes.size(), '\0');
  return source.read(0, file.size(), file.data()) && file == bytes;
}

std::string side_text(Extra where) {
  return where == Extra::first ? "before the first block" : "after the last";
}

// Where the whole glyphs past the table go and their codes: what the options say, the rest
// where the evidence puts them; `how` says which. An option that goes against strong evidence
// is refused unless the options say the user means it (`against` then true).
result::Result<Placement, RepairError> missing_block(const Reading& r, const Source& source,
                                                     const RepairOptions& o, std::string& how,
                                                     bool& against) {
  using result::error;
  codes::UnicodeCodes codes;
  const Weighing w = weigh_missing_block(r, source, codes, o.reference);
  const bool unicode = r.unicode_codes;
  const std::string glyphs = count_of(w.extra, "glyph", "glyphs");
  // Two failures share this refusal: an empty best placement means that no run of codes fits the
  // side at all, a filled one that runs fit but the evidence is too weak to pick one, and then the
  // likeliest and any runner-up are named for the user to choose from.
  auto no_codes = [&](Extra where) {
    const SideWeighing& s = w.at(where);
    std::string why =
        s.best.blocks.empty()
            ? "no run of " + count_of(w.extra, "code", "codes") + " fits " + side_text(where)
            : "the evidence does not decide the codes of the " + glyphs + " " + side_text(where) +
                  " (the likeliest of " + std::to_string(s.runs) + " runs " +
                  codes_text(s.best, unicode) +
                  (s.runner_up.empty() ? "" : ", the runner-up " + s.runner_up) + ")";
    return error(RepairError::no_placement,
                 why + "; --extra-codes names the missing block's codes");
  };
  // With neither option the evidence must settle the side and the codes together. A favoured
  // placement without blocks is still possible after decides(): the side is then known, but there
  // are no codes to put the glyphs under.
  if (!o.extra && !o.extra_codes) {
    if (!w.decides())
      return error(RepairError::undecided,
                   w.summary +
                       "; --extra first or --extra last says where they stand, --extra-codes "
                       "which codes they are");
    if (w.favoured->blocks.empty()) return no_codes(w.favoured->where);
    how = "the evidence " + std::string(strength_name(w.strength)) + " puts them there";
    return *w.favoured;
  }
  std::vector<std::string> contrary;  // what the options go against
  Extra where = Extra::last;
  if (o.extra) {
    where = *o.extra;
    // Evidence below strong does not count as contrary, so --extra then simply wins. With
    // --extra-codes alone the same strength is needed to take the side from the evidence; anything
    // less is undecided.
    if (w.side >= Strength::strong && w.favoured->where != where)
      contrary.push_back(std::string("--extra ") + extra_name(where) +
                         " goes against the evidence, which " + strength_name(w.side) +
                         " puts them " + side_text(w.favoured->where));
  } else if (w.side >= Strength::strong) {
    where = w.favoured->where;
  } else {
    return error(RepairError::undecided,
                 w.summary + "; --extra first or --extra last says where they stand");
  }
  auto refusal = [&]() {
    std::string text;
    for (const std::string& c : contrary) text += (text.empty() ? "" : "; ") + c;
    return text;
  };
  // A refused side stops here, before any codes are looked at, because the codes are judged for
  // the side that was chosen.
  if (!contrary.empty() && !o.against_evidence)
    return error(RepairError::against_evidence,
                 refusal() + "; --against-evidence writes it so all the same");
  const SideWeighing& side = w.at(where);
  Placement placement;
  std::string said = o.extra ? std::string("--extra ") + extra_name(where) : "";
  if (o.extra_codes) {
    result::Result<Placement, PlacementError> given = placement_at(r, where, *o.extra_codes);
    if (!given)
      return error(RepairError::no_placement,
                   given.message() + "; --extra-codes names the missing block's codes");
    placement = *std::move(given);
    // The given codes are held against the best run on the chosen side, not on the favoured one,
    // so a side that goes against the evidence does not by itself make its codes contrary too.
    if (side.codes >= Strength::strong && !side.best.blocks.empty() &&
        placement.blocks != side.best.blocks)
      contrary.push_back("--extra-codes goes against the evidence, which " +
                         std::string(strength_name(side.codes)) + " puts them " + side_text(where) +
                         " as " + codes_text(side.best, unicode));
    said += std::string(said.empty() ? "" : " and ") + "--extra-codes";
    how = "as " + said + (o.extra ? " say" : " says");
    if (!o.extra)
      how += ", where the evidence " + std::string(strength_name(w.side)) + " puts them";
  } else {
    // The strength of the codes is separate from that of the side: --extra last can settle where
    // the glyphs stand and still end in no_codes.
    if (side.codes < Strength::strong || side.best.blocks.empty()) return no_codes(where);
    placement = side.best;
    how = "as " + said + " says, its codes where the evidence " + strength_name(side.codes) +
          " puts them";
  }
  // Tested a second time because --extra-codes may have added an objection since. When the user
  // allows it, all the objections go into `how`, and `against` sets the flag in the caller's
  // result.
  if (!contrary.empty()) {
    if (!o.against_evidence)
      return error(RepairError::against_evidence,
                   refusal() + "; --against-evidence writes it so all the same");
    how += ", against the evidence: " + refusal();
    against = true;
  }
  return placement;
}

// The failure of a file that holds no glyph to keep: its first error says why.
result::Error<RepairError> no_glyphs(const Reading& r) {
  const Fault* error = r.first(Severity::error);
  return {RepairError::no_glyphs, error ? error->message : "it holds no glyph"};
}

// The changes that reading the file as `load` does makes, each a line.
std::vector<std::string> reading_changes(const Reading& r, const LoadNotes& notes) {
  std::vector<std::string> changes;
  auto change = [&](std::string line) { changes.push_back(std::move(line)); };
  if (r.has(FaultKind::unknown_code_type)) change("set the code type to 1 (double-byte)");
  if (r.has(FaultKind::wrapped_count))
    change("took the block count as " + std::to_string(r.block_count) + " (the count byte said " +
           std::to_string(r.stored_count) + ")");
  if (r.has(FaultKind::table_truncated))
    change("kept the " + count_of(r.block_count, "block", "blocks") + " the table holds");
  // A block from 8180 to 8140 is counted; one with equal ends, which holds one code, is not. The
  // count serves both outcomes below, as reversed_hold_glyphs applies to all the reversed blocks
  // alike.
  size_t reversed =
      static_cast<size_t>(std::count_if(r.table.begin(), r.table.end(), [](const TableEntry& e) {
        return e.block.last < e.block.first;
      }));
  if (reversed && r.reversed_hold_glyphs)
    change("read " + count_of(reversed, "reversed block", "reversed blocks") +
           " the other way round: only so does the table account for the file's length");
  else if (reversed)
    change("dropped " + count_of(reversed, "reversed block", "reversed blocks"));
  if (notes.shadowed_codes)
    change("dropped " + count_of(notes.shadowed_codes, "glyph", "glyphs") +
           " of codes an earlier block holds (repeated, dead or overlapping blocks; the first " +
           "one wins)");
  if (r.has(FaultKind::unordered_blocks)) change("sorted the blocks");
  if (notes.lost_codes)
    change("cut to the last whole glyph: " + count_of(notes.lost_codes, "code", "codes") +
           " of the table had no glyph in the file");
  if (notes.padded_glyphs)
    change("padded with " + count_of(notes.padded_glyphs, "blank glyph", "blank glyphs") +
           " to 256");
  // The comparison guards the unsigned subtraction: a file shorter than its table asks for would
  // otherwise show a huge number of bytes left out.
  if (r.size > r.expected_size && r.expected_size > 0) {
    uint64_t extra = r.size - r.expected_size;
    std::string what = "left out " + count_of(static_cast<size_t>(extra), "byte", "bytes") +
                       " past the table's glyphs";
    if (notes.unplaced_glyphs)
      what += " (" + count_of(notes.unplaced_glyphs, "glyph", "glyphs") + " that no code names)";
    change(what);
  }
  return changes;
}

}  // namespace

result::Result<Repaired, RepairError> repair(const Reading& stated, const Source& source,
                                             const RepairOptions& options) {
  Repaired out;
  std::vector<std::string> restored_block;
  const Reading* reading = &stated;
  // Declared outside the branch that fills it, because `reading` may point at it for the rest of
  // the function.
  Reading restored;
  const size_t size = stated.glyph_size();
  // Just an excess of whole glyphs is taken for a missing block. With 32-byte glyphs, 96 bytes
  // past the table's make three glyphs to place; 100 bytes fail the remainder test and, without
  // options, go on to load and are listed as bytes left out.
  if (stated.double_byte() && stated.holds_glyphs() && stated.size > stated.expected_size &&
      !stated.table.empty() && (stated.size - stated.expected_size) % size == 0) {
    std::string how;
    result::Result<Placement, RepairError> placement =
        missing_block(stated, source, options, how, out.against_evidence);
    if (!placement) return placement.error();
    restored = with_missing_block(stated, *placement);
    reading = &restored;
    restored_block.push_back(
        "restored the missing block " + codes_text(*placement, stated.unicode_codes) + " (" +
        count_of((stated.size - stated.expected_size) / size, "glyph", "glyphs") + ") " +
        (placement->where == Extra::first ? "before the first block" : "after the last") + ": " +
        how);
  } else if (options.extra || options.extra_codes) {
    return result::error(
        RepairError::extra_not_missing,
        "--extra and --extra-codes are for whole glyphs past the table's, and " +
            std::string(stated.double_byte() ? "this file has none" : "a single-byte file"));
  }
  const Reading& r = *reading;
  LoadNotes notes;
  result::Result<Font, LoadError> font = load(r, source, &notes);
  // Failures are explained from `stated`, the file as it was read, and not from the restored
  // reading, so that the message is about the user's own file.
  if (!font) return no_glyphs(stated);
  out.changes = std::move(restored_block);
  for (std::string& line : reading_changes(r, notes)) out.changes.push_back(std::move(line));
  out.blank_glyphs += notes.padded_glyphs;

  if (font->double_byte()) {
    size_t runs = font->blocks.size();
    if (runs == 0) return no_glyphs(stated);  // nothing sound can be written
    Built packed = pack(*font);
    if (packed.blank_glyphs) {
      out.changes.push_back("merged " + std::to_string(runs) +
                            " runs of codes across the smallest gaps into " +
                            std::to_string(packed.font.blocks.size()) + " blocks, adding " +
                            count_of(packed.blank_glyphs, "blank glyph", "blank glyphs"));
      out.blank_glyphs += packed.blank_glyphs;
    }
    if (r.has(FaultKind::touching_blocks)) out.changes.push_back("merged the blocks that touch");
    *font = std::move(packed.font);
  }
  result::Result<std::string, WriteError> bytes = encode(*font);
  if (!bytes) return no_glyphs(stated);
  // Compared byte for byte, so a difference in the header, table or glyphs counts even when no
  // change line describes it; the fallback line below then keeps a needed repair from having an
  // empty list.
  out.needed = !same_as_file(*bytes, source);
  if (out.needed && out.changes.empty())
    out.changes.push_back("rewrote the file in its sound form");
  out.font = *std::move(font);
  return out;
}

}  // namespace fontx
