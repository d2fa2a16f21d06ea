/*
 * Indexes bitmap faces by the codes FONTX2 fonts use and draws a new font's glyphs from them.
 * code_face keys each glyph, face_codes turns the keys into a list of wanted codes, and
 * natural_coding and natural_cell choose a coding and a cell. draw_all then asks the drawers in
 * order for each code, and make_font packs the result. Glyph i of the drawn buffer belongs to
 * wanted[i], so draw_all and make_font must be given the same list, unchanged, with the same width
 * and height. The drawers keep references to their faces, which must outlive them.
 */
#include "fontmake/drawing.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "codes/sjis.h"
#include "codes/unicode.h"
#include "glyphs/charset.h"

namespace fontmake {

namespace {

// Draws through a face of the glyph library that it only borrows. The notes add up over the
// drawer's life, so they cover each glyph drawn since it was made.
class DriverDrawer final : public Drawer {
 public:
  DriverDrawer(glyphs::Face& face, std::string name) : face_(face), name_(std::move(name)) {}
  const std::string& name() const override { return name_; }
  bool draw(const Wanted& wanted, Coding output, std::string& pattern) override {
    // The face writes straight into the string's buffer, so the pattern must already have the size
    // of the cell.
    auto* out = reinterpret_cast<uint8_t*>(pattern.data());
    // A Unicode font is drawn by code point where the font knows them, so no mapping comes
    // between; the rest by the Shift-JIS (or single-byte) code the driver reads.
    const bool by_point = output == Coding::unicode && wanted.unicode;
    auto drawn_by = [&](uint32_t code) {
      // Counts a glyph fetched by a code other than the one the font files it under: U+3042 in a
      // Unicode font, drawn by its Shift-JIS code 82A0h, adds one.
      notes_.recoded += code != wanted.code;
      return true;
    };
    if (by_point && face_.read_unicode(wanted.unicode, out)) return drawn_by(wanted.unicode);
    // Each attempt starts from a blank pattern, whatever a failed read may have left in it.
    std::fill(pattern.begin(), pattern.end(), '\0');
    if (wanted.sjis && face_.read(wanted.sjis, out)) return drawn_by(wanted.sjis);
    std::fill(pattern.begin(), pattern.end(), '\0');
    // Last resort for Shift-JIS and single-byte fonts; a Unicode font has already tried the code
    // point above.
    if (!by_point && wanted.unicode && face_.read_unicode(wanted.unicode, out))
      return drawn_by(wanted.unicode);
    return false;
  }
  PlacementNotes notes() const override { return notes_; }

 private:
  glyphs::Face& face_;
  std::string name_;
  PlacementNotes notes_;
};

// Draws from an indexed bitmap face, borrowed like the driver's, with one placement for all its
// glyphs.
class FaceDrawer final : public Drawer {
 public:
  FaceDrawer(const CodedFace& face, Placement placement, std::string name)
      : face_(face), placement_(placement), name_(std::move(name)) {
    if (face.bytes_charset) notes_.mapping = codes::charset_name(*face.bytes_charset);
  }
  const std::string& name() const override { return name_; }
  bool draw(const Wanted& wanted, Coding output, std::string& pattern) override {
    const BitmapGlyph* glyph = face_.glyph_for(wanted, output);
    if (!glyph) return false;
    place(*glyph, placement_, pattern, notes_);
    // glyph_for returns a pointer into face.glyphs, so its distance from the start is the glyph's
    // index, and own_code runs parallel to that vector.
    notes_.recoded +=
        face_.own_code[static_cast<size_t>(glyph - face_.face.glyphs.data())] != wanted.code;
    return true;
  }
  PlacementNotes notes() const override { return notes_; }

 private:
  const CodedFace& face_;
  Placement placement_;
  std::string name_;
  PlacementNotes notes_;
};

}  // namespace

// The pointer returned points into face.glyphs and holds only while that vector is left as it is.
const BitmapGlyph* CodedFace::glyph_for(const Wanted& wanted, Coding output) const {
  if (native == Coding::unicode && output == Coding::unicode && wanted.unicode) {
    auto it = by_unicode.find(wanted.unicode);
    if (it != by_unicode.end()) return &face.glyphs[it->second];
  }
  // Code 0 is looked up only when there is no code point either. Otherwise a character that
  // Shift-JIS lacks, with sjis 0, would be given the glyph of single-byte code 0.
  if (wanted.sjis || !wanted.unicode) {
    auto it = by_sjis.find(wanted.sjis);
    if (it != by_sjis.end()) return &face.glyphs[it->second];
  }
  if (wanted.unicode) {
    auto it = by_unicode.find(wanted.unicode);
    if (it != by_unicode.end()) return &face.glyphs[it->second];
  }
  return nullptr;
}

std::string charset_label(const BitmapFace& face) {
  switch (face.coding) {
    case FaceCoding::fontx_shift_jis:
      return "SHIFT_JIS-FONTX2";
    case FaceCoding::fontx_bytes:
      return "BYTES-FONTX2";
    case FaceCoding::fontx_unicode:
      return "UNICODE-FONTX2";
    case FaceCoding::registry:
      break;
  }
  return face.registry;
}

namespace {

// What the glyph encodings of a face are.
enum class FaceCodes { jis0208, jis0201, latin, ucs, sjis, bytes };
struct FaceCharset {
  FaceCodes codes = FaceCodes::bytes;
  // The charset of single-byte codes, when their code points are known by one.
  std::optional<codes::Charset> single;
};

// The charset of a face: its FONTX2 coding, else its CHARSET_REGISTRY-CHARSET_ENCODING.
result::Result<FaceCharset, FaceError> sort_charset(const BitmapFace& face,
                                                    codes::Charset bytes_charset) {
  FaceCharset sorted;
  switch (face.coding) {
    case FaceCoding::fontx_shift_jis:
      sorted.codes = FaceCodes::sjis;
      return sorted;
    case FaceCoding::fontx_bytes:
      sorted.codes = FaceCodes::bytes;
      sorted.single = bytes_charset;
      return sorted;
    case FaceCoding::fontx_unicode:
      sorted.codes = FaceCodes::ucs;
      return sorted;
    case FaceCoding::registry:
      break;
  }
  // The code points of single-byte codes: those of the charset the bitmap font names.
  const std::string& r = face.registry;
  sorted.single = codes::single_byte_charset(r);
  switch (glyphs::charset_of(r)) {
    case glyphs::Charset::jis0208_1983:
    case glyphs::Charset::jis0208_1990:
    case glyphs::Charset::jis0208:
      sorted.codes = FaceCodes::jis0208;
      break;
    case glyphs::Charset::jis0201:
      sorted.codes = FaceCodes::jis0201;
      sorted.single = codes::Charset::jis_x0201;
      break;
    // Their codes are Latin-1's or ASCII's: the code points themselves.
    case glyphs::Charset::iso8859_1:
    case glyphs::Charset::iso646_irv:
    case glyphs::Charset::iso646:
    case glyphs::Charset::ascii:
      sorted.codes = FaceCodes::latin;
      break;
    case glyphs::Charset::iso10646:
    case glyphs::Charset::iso10646_named:
      sorted.codes = FaceCodes::ucs;
      break;
    case glyphs::Charset::iso8859:
    case glyphs::Charset::other:
      // A charset not handled above is accepted when its encodings all fit in a byte; one glyph
      // encoded 300 refuses the whole face. Negative encodings pass here and are counted as
      // unencoded by key_glyphs.
      if (!std::all_of(face.glyphs.begin(), face.glyphs.end(),
                       [](const BitmapGlyph& g) { return g.encoding < 256; }))
        return result::error(FaceError::charset,
                             "CHARSET_REGISTRY \"" + r + "\" is not a code FONTX2 files use");
      sorted.codes = FaceCodes::bytes;  // another single-byte code: the bytes as they are
      break;
  }
  return sorted;
}

// Every glyph of the face keyed by its code in the face, its Shift-JIS code and code point.
CodedFace key_glyphs(BitmapFace face, const FaceCharset& charset, codes::UnicodeCodes& codes) {
  CodedFace coded;
  const FaceCodes kind = charset.codes;
  const std::optional<codes::Charset> single = charset.single;
  if (kind == FaceCodes::jis0201 || kind == FaceCodes::bytes) coded.bytes_charset = single;
  // The fallback charset only lets the object be built; its table is read just where single is
  // set.
  const codes::SingleByteCodes single_codes(single.value_or(codes::Charset::jis_x0201));
  std::vector<std::pair<uint16_t, size_t>> aliases;
  // The filler lies above the last code point, so a glyph without a code never seems to have one
  // of its own.
  coded.own_code.assign(face.glyphs.size(), 0xFFFFFFFF);
  coded.native = kind == FaceCodes::jis0208 || kind == FaceCodes::sjis ? Coding::shift_jis
                 : kind == FaceCodes::ucs                              ? Coding::unicode
                                                                       : Coding::single_byte;
  for (size_t i = 0; i < face.glyphs.size(); ++i) {
    int32_t e = face.glyphs[i].encoding;
    Wanted key;
    bool ok = e >= 0;
    switch (kind) {
      case FaceCodes::jis0208:
        // JIS 2422h gives 82A0h. The mask only fits the argument to 16 bits; the next line drops
        // an encoding that was larger.
        key.sjis = codes::jis_to_sjis(static_cast<uint16_t>(e & 0xFFFF));
        ok = ok && e <= 0xFFFF && key.sjis;
        if (ok) key.unicode = codes.from_sjis(key.sjis);
        key.code = key.sjis;
        break;
      case FaceCodes::sjis:
        // A Shift-JIS face holds double-byte codes only, so single-byte encodings in it count as
        // unencoded.
        ok = ok && e > 0xFF && e <= 0xFFFF;
        key.code = key.sjis = static_cast<uint16_t>(e);
        if (ok) key.unicode = codes.from_sjis(key.sjis);
        break;
      case FaceCodes::jis0201:
      case FaceCodes::bytes:
        ok = ok && e <= 0xFF;
        key.code = key.sjis = static_cast<uint16_t>(e);
        if (ok && single) key.unicode = single_codes.to_unicode(static_cast<uint8_t>(e));
        break;
      case FaceCodes::latin:
        ok = ok && e <= 0xFF;
        key.code = static_cast<uint16_t>(e);
        key.unicode = static_cast<uint32_t>(e);
        key.sjis = e < 0x80 ? key.code : 0;
        break;
      case FaceCodes::ucs:
        ok = ok && e <= 0x10FFFF;
        key.unicode = static_cast<uint32_t>(e);
        // The code field gets 16 bits, so a code point past FFFFh is known by key.unicode alone.
        key.code = static_cast<uint16_t>(e <= 0xFFFF ? e : 0);
        if (ok) {
          key.sjis = codes.to_sjis(key.unicode);
          if (!key.sjis) key.sjis = codes::single_byte_code(key.unicode);
        }
        break;
    }
    // The glyph stays in face.glyphs, so the indices stored for the others still hold.
    if (!ok) {
      ++coded.unencoded;
      continue;
    }
    // The first glyph of a code wins, as readers take it. Single-byte code 0 is a code too.
    // A character that CP932 also reaches from another code point (U+2016 and U+2225 are
    // both 8161h) takes the Shift-JIS code only where its own code point is not there.
    bool canonical =
        kind != FaceCodes::ucs || key.sjis <= 0xFF || codes.from_sjis(key.sjis) == key.unicode;
    if ((key.sjis || e == 0) && canonical) coded.by_sjis.emplace(key.sjis, i);
    if (!canonical) aliases.emplace_back(key.sjis, i);
    if (key.unicode) coded.by_unicode.emplace(key.unicode, i);
    coded.keys.push_back(key);
    // A Unicode face records the code point, since key.code is 0 for those past FFFFh.
    coded.own_code[i] = coded.native == Coding::unicode ? key.unicode : key.code;
  }
  // Only now are the canonical owners all known, and emplace fills just the codes still free. With
  // both U+2016 and U+2225 in the face, 8161h goes to the one from_sjis gives for it, in whatever
  // order they came; a face with only the other one still answers for 8161h.
  for (auto [sjis, i] : aliases) coded.by_sjis.emplace(sjis, i);
  // The move comes last because the loop reads face.glyphs; the maps hold indices, which the move
  // does not disturb.
  coded.face = std::move(face);
  return coded;
}

}  // namespace

result::Result<CodedFace, FaceError> code_face(BitmapFace face, codes::UnicodeCodes& codes,
                                               codes::Charset bytes_charset) {
  auto charset = sort_charset(face, bytes_charset);
  if (!charset) return charset.error();
  return key_glyphs(std::move(face), *charset, codes);
}

// The map gives the codes in ascending order and each code once; of several keys with the same
// code, the first in the face stays.
std::vector<Wanted> face_codes(const CodedFace& face, Coding coding) {
  std::map<uint16_t, Wanted> chosen;
  for (const Wanted& key : face.keys) {
    Wanted w = key;
    switch (coding) {
      case Coding::single_byte:
        // The face's own bytes are kept as they are. Latin-1 E9h has no Shift-JIS code, so the
        // test below would drop it.
        if (face.native == Coding::single_byte) break;
        if (!key.sjis || key.sjis > 0xFF) continue;  // a Unicode face's JIS X 0201 characters
        w.code = key.sjis;
        break;
      case Coding::shift_jis:
        if (key.sjis <= 0xFF) continue;
        w.code = key.sjis;
        break;
      // Codes here are 16 bits wide, so code points past FFFFh are left out, and so are glyphs
      // without a code point.
      case Coding::unicode:
        // U+0000 is a code of Unicode fonts, as their first block often starts there.
        if (key.unicode > 0xFFFF || (!key.unicode && (key.code || face.native != Coding::unicode)))
          continue;
        w.code = static_cast<uint16_t>(key.unicode);
        break;
    }
    chosen.emplace(w.code, w);
  }
  std::vector<Wanted> out;
  for (auto& [code, w] : chosen) out.push_back(w);
  return out;
}

Coding natural_coding(const CodedFace& face, bool unicode) {
  if (face.native == Coding::single_byte) return unicode ? Coding::unicode : Coding::single_byte;
  if (unicode || (face.native == Coding::unicode && face.face.keeps_coding)) return Coding::unicode;
  if (face.native == Coding::shift_jis) return Coding::shift_jis;
  // What is left is a Unicode face free to change its coding. One double-byte character is enough
  // for Shift-JIS; a face of ASCII and halfwidth katakana alone becomes single-byte.
  for (const Wanted& key : face.keys)
    if (key.sjis > 0xFF) return Coding::shift_jis;
  return Coding::single_byte;
}

void natural_cell(const CodedFace& face, const std::vector<Wanted>& wanted, int& width,
                  int& height) {
  height = face.face.pixel_size;
  // Kept in ascending order so that a tie goes to the narrower advance: 90 glyphs of 8 and 90 of
  // 16 give a width of 8. The width stays 0 when the face has none of the wanted codes.
  std::map<int, size_t> advances;
  for (const Wanted& w : wanted)
    if (const BitmapGlyph* glyph = face.glyph_for(w, face.native)) ++advances[glyph->advance];
  width = 0;
  size_t most = 0;
  for (auto [advance, count] : advances) {
    if (count > most) {
      most = count;
      width = advance;
    }
  }
}

std::unique_ptr<Drawer> driver_drawer(glyphs::Face& face, std::string name) {
  return std::make_unique<DriverDrawer>(face, std::move(name));
}

std::unique_ptr<Drawer> face_drawer(const CodedFace& face, Placement placement, std::string name) {
  return std::make_unique<FaceDrawer>(face, placement, std::move(name));
}

Drawing draw_all(const std::vector<Wanted>& wanted, Coding coding,
                 const std::vector<Drawer*>& drawers, int width, int height,
                 const std::function<void(size_t, size_t)>& progress) {
  Drawing drawing;
  const size_t size = fontx::glyph_size(width, height);
  drawing.glyphs.assign(size * wanted.size(), '\0');
  // Fonts are read in the order of their own codes: FreeType reads a compressed PCF file's
  // glyphs by seeking, and seeking back in a gzip stream decompresses it from the start.
  std::vector<size_t> order(wanted.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Stable, so codes that share a Shift-JIS value, such as those with 0 for none, keep their order
  // in wanted.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return wanted[a].sjis < wanted[b].sjis; });
  std::vector<size_t> counts(drawers.size());
  // Flagged by position in wanted, so that the missing codes are listed in that order and not in
  // the order of drawing.
  std::vector<bool> missing(wanted.size(), false);
  std::string pattern(size, '\0');
  for (size_t n = 0; n < order.size(); ++n) {
    // For 600 codes the calls come at 0, 256 and 512, then once more at 600 after the loop.
    if (progress && n % 256 == 0) progress(n, wanted.size());
    const size_t i = order[n];
    bool drawn = false;
    for (size_t d = 0; d < drawers.size() && !drawn; ++d) {
      // Cleared for each drawer, because place() only sets dots and would otherwise add to what an
      // earlier one left.
      std::fill(pattern.begin(), pattern.end(), '\0');
      if (drawers[d]->draw(wanted[i], coding, pattern)) {
        drawn = true;
        ++counts[d];
        // The pattern must still be size bytes long here, or the glyphs after it would shift.
        drawing.glyphs.replace(i * size, size, pattern);
      }
    }
    missing[i] = !drawn;
  }
  if (progress) progress(wanted.size(), wanted.size());
  for (size_t i = 0; i < wanted.size(); ++i)
    if (missing[i]) drawing.missing.push_back(wanted[i].code);
  for (size_t d = 0; d < drawers.size(); ++d)
    drawing.drawn_by.emplace_back(drawers[d]->name(), counts[d]);
  return drawing;
}

fontx::Built make_font(const std::string& name, int width, int height, Coding coding,
                       const std::vector<Wanted>& wanted, const std::string& glyphs) {
  size_t size = fontx::glyph_size(width, height);
  // A double-byte font takes the drawn buffer as it is, with codes[i] naming glyph i.
  if (coding != Coding::single_byte) {
    std::vector<uint16_t> codes;
    codes.reserve(wanted.size());
    for (const Wanted& w : wanted) codes.push_back(w.code);
    return fontx::build_double_byte(name, width, height, codes, glyphs);
  }
  fontx::Built built;
  built.font.name = fontx::name_field(name);
  built.font.width = width;
  built.font.height = height;
  built.font.code_type = fontx::CodeType::single_byte;
  // Each of the 256 codes has a slot, and those not wanted stay blank. A glyph moves from its
  // place in wanted to the slot of its code: in an 8x16 cell of 16 bytes, code 41h lands at byte
  // 1040. Codes above FFh have no slot and are passed over.
  built.font.glyphs.assign(size * fontx::kSingleByteGlyphs, '\0');
  for (size_t i = 0; i < wanted.size(); ++i)
    if (wanted[i].code <= 0xFF)
      built.font.glyphs.replace(wanted[i].code * size, size, glyphs, i * size, size);
  return built;
}

}  // namespace fontmake
