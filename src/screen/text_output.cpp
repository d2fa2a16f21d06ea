#include "screen/text_output.h"

#include <cstring>

#include "screen/font_driver_interface.h"
#include "screen/graphics.h"

namespace kdj {

void draw_text(Program& p, const Bytes& text, int16_t column, int16_t row, int16_t attribute) {
  ScreenState& s = p.screen;
  if (s.single_byte_reader == nullptr) obtain_text_readers(p);
  if (text.empty()) return;

  uint8_t* glyph = s.glyph_buffer.data();
  const bool squeeze = s.display_mode_byte == 6;
  const int32_t line_start = (static_cast<int32_t>(row) & ~3) * 20;  // line x 80 of bank 0
  int32_t col = column;
  const size_t length = text.size();
  size_t i = 0;
  for (int k = 1; i < length; ++k) {
    const auto b = static_cast<uint8_t>(text[i++]);
    // A lead byte ending the text has no trail byte: it is drawn as a single-byte code.
    const bool wide = is_lead_byte(b) && i < length;
    const uint16_t code =
        wide ? static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(text[i++])) : uint16_t{b};
    pc::FontReader* reader = wide ? s.double_byte_reader : s.single_byte_reader;
    if (reader != nullptr) {
      reader->read(code, glyph);
    } else {
      std::memset(glyph, 0, 32);  // never obtained: a blank cell
    }
    const int stride = wide ? 2 : 1;

    if (squeeze) {
      for (int r = 1; r <= 13; r += 2) {
        for (int j = 0; j < stride; ++j) {
          const auto v = static_cast<uint8_t>(glyph[r * stride + j] | glyph[(r + 1) * stride + j]);
          glyph[r * stride + j] = v;
          glyph[(r + 1) * stride + j] = v;
        }
      }
    }

    int a = attribute & 0xFF;
    if (k == s.highlight_index) a = (a + 1) & 1;
    if (a != 0) {
      for (int j = 0; j < 32; ++j) glyph[j] = static_cast<uint8_t>(~glyph[j]);
    }

    for (int r = 0; r < 16; ++r) {
      const int32_t at = line_start + (r >> 2) * 80 + col;
      for (int j = 0; j < stride; ++j) {
        store_screen_byte(p.pc.video, r & 3, at + j, glyph[r * stride + j]);
      }
    }
    col += stride;
  }
}

}  // namespace kdj
