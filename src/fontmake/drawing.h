// Drawing the glyphs of a code space from several sources in order, the first that has a
// glyph winning: faces of the glyph library's fonts at the cell's size, and bitmap faces
// (BDF, PCF, FONTX2, sheets) placed on the cell by their baseline.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "codes/single_byte.h"
#include "codes/unicode.h"
#include "fontmake/code_space.h"
#include "fontmake/placement.h"
#include "fontx/font.h"
#include "glyphs/fonts.h"

namespace fontmake {

// The charset a face is named by in messages: its registry, or for a face of FONTX2 codes
// SHIFT_JIS-FONTX2, BYTES-FONTX2 or UNICODE-FONTX2.
std::string charset_label(const BitmapFace& face);

// A face with its glyphs known by the codes FONTX2 files use.
struct CodedFace {
  BitmapFace face;
  Coding native = Coding::single_byte;
  std::vector<Wanted> keys;  // each glyph a code names: its code in the face, Shift-JIS, Unicode
  std::unordered_map<uint16_t, size_t> by_sjis;
  std::unordered_map<uint32_t, size_t> by_unicode;
  std::vector<uint32_t> own_code;  // each glyph's code in the face's own coding
  size_t unencoded = 0;            // glyphs no code of the charset names
  // The charset of single-byte codes, when the face knows their code points by one.
  std::optional<codes::Charset> bytes_charset;

  // The glyph of a wanted code of a font coded in `output`: by the code the face itself
  // knows it by (its code point in a Unicode face making a Unicode font, so that no mapping
  // comes between), else by its Shift-JIS (or single-byte) code, else by its code point;
  // nullptr when the face has none.
  const BitmapGlyph* glyph_for(const Wanted& wanted, Coding output) const;
};

// Indexes a face by its charset (its FONTX2 coding, else CHARSET_REGISTRY-CHARSET_ENCODING);
// fails (charset) when the charset is not one FONTX2 codes can hold. The single-byte codes of
// a face of FONTX2 codes are in `bytes_charset`.
result::Result<CodedFace, FaceError> code_face(
    BitmapFace face, codes::UnicodeCodes& codes,
    codes::Charset bytes_charset = codes::Charset::jis_x0201);

// The codes of a face in the coding of the file to make.
std::vector<Wanted> face_codes(const CodedFace& face, Coding coding);

// The coding of a file made from the face alone: Unicode when asked, else the face's own;
// a Unicode face (a BDF's ISO10646, a FONTX2 file coded in Unicode) gives Shift-JIS when it
// has double-byte characters, else single-byte, unless it keeps its coding (a sheet).
Coding natural_coding(const CodedFace& face, bool unicode);

// The cell of a face: its pixel size high, its most common advance among the codes wide.
void natural_cell(const CodedFace& face, const std::vector<Wanted>& wanted, int& width,
                  int& height);

class Drawer {
 public:
  virtual ~Drawer() = default;
  virtual const std::string& name() const = 0;
  // Draws into a zeroed pattern of the cell; false when it has no glyph for the code.
  // `output` is the coding of the font being made.
  virtual bool draw(const Wanted& wanted, Coding output, std::string& pattern) = 0;
  virtual PlacementNotes notes() const { return {}; }
};

std::unique_ptr<Drawer> driver_drawer(glyphs::Face& face, std::string name);
std::unique_ptr<Drawer> face_drawer(const CodedFace& face, Placement placement, std::string name);

struct Drawing {
  std::string glyphs;  // one glyph per wanted code, in order; blank where none drew
  std::vector<std::pair<std::string, size_t>> drawn_by;  // each drawer and its glyph count
  std::vector<uint16_t> missing;                         // codes no drawer had
};

// progress(done, total) is called now and then.
Drawing draw_all(const std::vector<Wanted>& wanted, Coding coding,
                 const std::vector<Drawer*>& drawers, int width, int height,
                 const std::function<void(size_t, size_t)>& progress = {});

// The font of the drawn glyphs: 256 glyphs for single-byte, else the codes' runs packed into
// at most 255 blocks (the blank glyphs that cost in `blank_glyphs`).
fontx::Built make_font(const std::string& name, int width, int height, Coding coding,
                       const std::vector<Wanted>& wanted, const std::string& glyphs);

}  // namespace fontmake
