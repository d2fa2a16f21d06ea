#include "screen/font_driver_interface.h"

#include <cstring>
#include <vector>

namespace kdj {

int16_t obtain_text_readers(Program& p) {
  uint16_t status = 0;
  pc::FontReader* single = p.pc.fonts.query(pc::GlyphKind::single_byte, 8, 16, status);
  if (single == nullptr) return -1;
  p.screen.single_byte_reader = single;
  pc::FontReader* dual = p.pc.fonts.query(pc::GlyphKind::double_byte, 16, 16, status);
  if (dual == nullptr) return -1;
  p.screen.double_byte_reader = dual;
  return 0;
}

int16_t init_font_driver(Program& p) {
  p.screen.mouse_present = static_cast<uint8_t>(p.pc.mouse.reset() & 0xFF);
  return obtain_text_readers(p);
}

int16_t read_driver_glyph(Program& p, Bytes& pattern, uint16_t code, int16_t width, int16_t height,
                          Coding coding) {
  uint16_t status = 0;
  const auto w = static_cast<uint8_t>(width & 0xFF), h = static_cast<uint8_t>(height & 0xFF);
  pc::FontReader* reader = coding == Coding::unicode
                               ? p.pc.fonts.query_unicode(w, h, status)
                               : p.pc.fonts.query(pc::GlyphKind::double_byte, w, h, status);
  if (reader == nullptr) return static_cast<int16_t>(status);
  p.screen.rebuild_reader = reader;
  // The reader fills a whole glyph of its size; a pattern sized short by its caller must
  // not be written past its end, so such a read goes through a copy of the right length.
  const size_t need = static_cast<size_t>((reader->width() + 7) / 8) * reader->height();
  if (pattern.size() >= need) {
    return static_cast<int16_t>(reader->read(code, reinterpret_cast<uint8_t*>(pattern.data())));
  }
  std::vector<uint8_t> full(need);
  std::memcpy(full.data(), pattern.data(), pattern.size());
  uint16_t result = reader->read(code, full.data());
  std::memcpy(pattern.data(), full.data(), pattern.size());
  return static_cast<int16_t>(result);
}

}  // namespace kdj
