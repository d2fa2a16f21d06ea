/*
 * Words a note on which display libraries can read a font, judged by the byte size of one glyph
 * alone. Both functions split on the same 128-byte and 255-byte limits, and readers_of opens with
 * the text of readers_unable once the smaller limit is passed.
 */
#include "fontx/readers.h"

namespace fontx {

namespace {

constexpr size_t kBufferedGlyph = 128;  // nopnop2002's reader, h-nari's FsFontx
constexpr size_t kOneByteSize = 255;    // hagl

const char* const kBuffered = " (they keep 128-byte glyph buffers, 32 x 32 dots)";
const char* const kWraps =
    ", nor hagl (it keeps a glyph's size in one byte, which wraps past 255, to 0 at 64 x 64: "
    "every code returns another glyph)";

}  // namespace

std::string readers_of(size_t glyph_bytes) {
  const std::string rom = "h-nari's ROM reader (RomFontx) reads glyphs of up to 255 x 255 dots";
  if (glyph_bytes <= kBufferedGlyph)
    return "display libraries take it: its glyphs of " + std::to_string(glyph_bytes) +
           " bytes fit the 128-byte buffers of nopnop2002's reader and h-nari's file reader "
           "(FsFontx), hagl takes glyphs of up to 255 bytes, and " +
           rom;
  // A 40 x 40 glyph of 200 bytes gets the hagl ending here; a 48 x 48 one of 288 does not, since
  // readers_unable has already ruled hagl out.
  return readers_unable(glyph_bytes) + "; " + rom +
         (glyph_bytes <= kOneByteSize ? ", and hagl glyphs of up to 255 bytes" : "");
}

std::string readers_unable(size_t glyph_bytes) {
  if (glyph_bytes <= kBufferedGlyph) return "";
  std::string text = "nopnop2002's reader and h-nari's file reader (FsFontx) cannot read its " +
                     std::to_string(glyph_bytes) + "-byte glyphs" + kBuffered;
  if (glyph_bytes > kOneByteSize) text += kWraps;
  return text;
}

}  // namespace fontx
