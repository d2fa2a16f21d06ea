/*
 * Reads a PNG sheet of glyph cells back into a bitmap face. SheetDecoder::run checks the chunk
 * lengths, lets header() hold the image's size against the layout text inside it, and then has
 * decode() pass one pixel row for each row of dots to take_row. That builds the cells of a band,
 * and glyphs_of_band turns a finished band into glyphs. Errors in libpng jump back to the setjmp
 * in run, so what must survive a jump is kept in members. A decoder is made for a single run.
 */
#include "fontmake/sheet_reader.h"

#include <png.h>

#include <cctype>
#include <charconv>
#include <csetjmp>
#include <cstring>
#include <sstream>

#include "fontmake/drawing.h"
#include "fontx/png_sheet.h"

namespace fontmake {

namespace {

// Ancillary chunks (the layout text among them) are read whole; none of ours comes near this.
constexpr png_alloc_size_t kMaxChunk = 1 << 20;
// An interlaced sheet is decoded whole, a byte a pixel; larger ones are refused.
constexpr int64_t kMaxInterlacedPixels = int64_t{1} << 26;

struct Cursor {
  const fontx::Source& source;
  uint64_t at = 0;
};

void read_from_cursor(png_structp png, png_bytep out, png_size_t n) {
  auto* c = static_cast<Cursor*>(png_get_io_ptr(png));
  // png_error does not return, so the position moves on only after a full read.
  if (!c->source.read(c->at, n, reinterpret_cast<char*>(out)))
    png_error(png, "the file ends inside the image");
  c->at += n;
}

void quiet(png_structp, png_const_charp) {}
// libpng's error handler must not return. The message is dropped here; run() words the fault from
// stage_ and failure_.
void fail(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

// Each byte is widened before the shift, so that a top byte of 80h or more does not land in the
// sign bit of an int.
uint32_t big_endian(const unsigned char* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Whether the chunks before the image data each fit in the file: a length is checked before
// anything is allocated for it.
bool chunks_fit(const fontx::Source& file) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  unsigned char head[8];
  if (!file.read(0, 8, reinterpret_cast<char*>(head)) || std::memcmp(head, kSignature, 8) != 0)
    return false;
  // A chunk is 4 bytes of length, 4 of type, its data and 4 of checksum. The 13 data bytes of IHDR
  // at offset 8 put the next chunk at 33. A file that ends before any IDAT fails at the read.
  for (uint64_t at = 8;;) {
    if (!file.read(at, 8, reinterpret_cast<char*>(head))) return false;
    const uint64_t length = big_endian(head);
    for (int i = 4; i < 8; ++i)
      if (!std::isalpha(head[i])) return false;  // no chunk type: no PNG
    // Compared with what is left of the file by subtraction: the 8 bytes just read lie inside it,
    // so the difference does not wrap. The last 4 bytes are the checksum.
    if (length > file.size() - at - 8 || file.size() - at - 8 - length < 4) return false;
    if (std::memcmp(head + 4, "IDAT", 4) == 0) return true;
    at += 12 + length;
  }
}

// The whole string must be hexadecimal digits. For "0x30" the parse stops at the x and the text is
// refused; v is left alone on failure.
bool hex(const std::string& s, uint16_t& v) {
  unsigned value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, 16);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty() || value > 0xFFFF) return false;
  v = static_cast<uint16_t>(value);
  return true;
}

// The layout as describe() writes it; false when the text is not one.
bool parse_layout(const std::string& text, fontx::SheetLayout& layout) {
  std::istringstream in(text);
  std::string word;
  if (!(in >> word)) return false;
  if (word == "single-byte")
    layout.kind = fontx::SheetKind::single_byte;
  else if (word == "shift-jis")
    layout.kind = fontx::SheetKind::jis_grid;
  else if (word == "unicode")
    layout.kind = fontx::SheetKind::unicode_rows;
  else
    return false;
  // The list that bare words belong to. In "rows 30 31 blocks 3041-3096" the two numbers go to
  // rows and the range to blocks. The other keywords end a list, and a word outside any list is
  // passed over.
  std::string mode;
  while (in >> word) {
    if (word == "cell") {
      if (!(in >> word)) return false;
      size_t x = word.find('x');
      if (x == std::string::npos) return false;
      // Both numbers must use up their side of the x, so "8x16" is taken and "8x16a" is not.
      auto [e1, c1] = std::from_chars(word.data(), word.data() + x, layout.cell_width);
      auto [e2, c2] =
          std::from_chars(word.data() + x + 1, word.data() + word.size(), layout.cell_height);
      if (c1 != std::errc() || c2 != std::errc() || e1 != word.data() + x ||
          e2 != word.data() + word.size())
        return false;
      mode.clear();
    } else if (word == "columns") {
      if (!(in >> layout.columns)) return false;
      mode.clear();
    } else if (word == "name") {
      // The 8 name bytes in hexadecimal, where the sheet carries them.
      std::string hex_name;
      if (!(in >> hex_name) || hex_name.size() != 16) return false;
      layout.name.clear();
      for (size_t i = 0; i < 16; i += 2) {
        uint16_t byte;
        if (!hex(hex_name.substr(i, 2), byte)) return false;
        layout.name += static_cast<char>(byte);
      }
      mode.clear();
    } else if (word == "rows" || word == "blocks") {
      mode = word;
    } else if (mode == "rows") {
      uint16_t r;
      if (!hex(word, r)) return false;
      layout.rows.push_back(r);
    } else if (mode == "blocks") {
      size_t dash = word.find('-');
      fontx::Block b;
      if (dash == std::string::npos || !hex(word.substr(0, dash), b.first) ||
          !hex(word.substr(dash + 1), b.last) || b.last < b.first)
        return false;
      if (layout.blocks.size() == fontx::kMaxBlocks) return false;
      layout.blocks.push_back(b);
    }
  }
  // header() relies on these bounds: at least one row and one column keep the plain size it
  // divides by above zero, and the upper limits keep its products small.
  return layout.cell_width >= 1 && layout.cell_width <= 255 && layout.cell_height >= 1 &&
         layout.cell_height <= 255 && layout.columns >= 1 && layout.columns <= 256 &&
         !layout.rows.empty() && layout.rows.size() <= 256;
}

bool in_blocks(const std::vector<fontx::Block>& blocks, uint16_t code) {
  for (const fontx::Block& b : blocks)
    if (code >= b.first && code <= b.last) return true;
  return false;
}

}  // namespace

namespace {

// The decoder: libpng's state, the layout and the face being built. Only plain data lives
// across libpng's setjmp.
class SheetDecoder {
 public:
  explicit SheetDecoder(const fontx::Source& file) : cursor_{file} {}
  // Runs on each way out of run(), also where libpng's structures were not made and the pointers
  // are still null.
  ~SheetDecoder() { png_destroy_read_struct(&png_, &info_, nullptr); }
  // A copy would free libpng's structures twice, and libpng holds the address of this object's
  // cursor_.
  SheetDecoder(const SheetDecoder&) = delete;
  SheetDecoder& operator=(const SheetDecoder&) = delete;

  FaceReading run() {
    using result::error;
    if (!chunks_fit(cursor_.source))
      return error(FaceError::malformed,
                   "not a PNG image (or a chunk runs past the end of the file)");
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, quiet);
    if (png_) info_ = png_create_info_struct(png_);
    if (!png_ || !info_) return error(FaceError::no_memory, "not enough memory to read the image");
    // Must stand before the libpng calls that can fail, since their errors come back here as a
    // second return. stage_ and failure_ then tell how far the reading got; as members they keep
    // values set after the setjmp, which changed locals need not.
    if (setjmp(png_jmpbuf(png_))) {
      if (stage_ == Stage::header) return error(FaceError::malformed, "not a PNG image");
      return error(FaceError::malformed, "the image cannot be decoded: " + std::string(failure_));
    }
    png_set_read_fn(png_, &cursor_, read_from_cursor);
    png_set_chunk_malloc_max(png_, kMaxChunk);
    // Set before png_read_info, which holds the image's size against these limits.
    png_set_user_limits(png_, static_cast<png_uint_32>(fontx::kMaxSheetSide),
                        static_cast<png_uint_32>(fontx::kMaxSheetSide));
    png_read_info(png_, info_);
    if (!header()) return header_fault_;
    stage_ = Stage::pixels;
    failure_ = "the data ends early or is damaged";
    decode();
    return FaceRead{std::move(face_), {}};
  }

 private:
  enum class Stage { header, pixels };

  // The image's size and layout text against each other; false with header_fault_.
  bool header() {
    auto fail = [this](FaceError kind, std::string message) {
      header_fault_ = {kind, std::move(message)};
      return false;
    };
    width_ = png_get_image_width(png_, info_);
    height_ = png_get_image_height(png_, info_);
    std::string text;
    png_textp texts = nullptr;
    int count = 0;
    png_get_text(png_, info_, &texts, &count);
    // When several texts carry the key, the last one is taken.
    for (int i = 0; i < count; ++i)
      if (texts[i].key && std::strcmp(texts[i].key, "kdj-font layout") == 0 && texts[i].text)
        text.assign(texts[i].text, texts[i].text_length);
    if (text.empty())
      return fail(FaceError::not_a_sheet,
                  "no \"kdj-font layout\" text: not a sheet kdj-font export wrote");
    if (!parse_layout(text, layout_))
      return fail(FaceError::malformed,
                  "the \"kdj-font layout\" text is not one kdj-font writes: \"" +
                      text.substr(0, 60) + "\"");
    // A gap of one dot stands before each cell and after the last: 16 columns of 8 dots need 16 *
    // 9 + 1 = 145.
    const int64_t plain_width = int64_t{layout_.columns} * (layout_.cell_width + 1) + 1;
    const int64_t plain_height =
        static_cast<int64_t>(layout_.rows.size()) * (layout_.cell_height + 1) + 1;
    // The division rounds down, so the products are checked too: for a plain width of 145, 435
    // pixels are scale 3, while 436 also divide to 3 but are refused.
    scale_ = width_ / plain_width;
    if (scale_ < 1 || width_ != scale_ * plain_width || height_ != scale_ * plain_height)
      return fail(FaceError::malformed,
                  "the sheet is " + std::to_string(width_) + "x" + std::to_string(height_) +
                      " pixels; its layout needs " + std::to_string(plain_width) + "x" +
                      std::to_string(plain_height) +
                      " times a whole scale (a sheet with labels cannot be read back)");
    const bool interlaced = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
    if (width_ * height_ > fontx::kMaxSheetPixels ||
        (interlaced && plain_height * width_ > kMaxInterlacedPixels))
      return fail(FaceError::too_large,
                  "the sheet is too large to read (" + std::to_string(width_) + "x" +
                      std::to_string(height_) + " pixels" +
                      (interlaced ? ", interlaced; save it without interlacing" : "") + ")");
    return true;
  }

  // Reads the rows as 8-bit gray, keeping only the first pixel row of each dot's square.
  void decode() {
    const png_byte color = png_get_color_type(png_, info_);
    // Whatever the image's colour type, its rows must come out as one byte a pixel, because row_
    // and kept_ have room for just width_ bytes a row.
    if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png_);
    if (color == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png_, info_) < 8)
      png_set_expand_gray_1_2_4_to_8(png_);
    if (png_get_bit_depth(png_, info_) == 16) png_set_strip_16(png_);
    // Alpha is dropped, not blended, so a transparent pixel counts by the colour stored under it.
    if (color & PNG_COLOR_MASK_ALPHA || png_get_valid(png_, info_, PNG_INFO_tRNS))
      png_set_strip_alpha(png_);
    // The 1 asks for no warning about coloured pixels, and the negative weights choose libpng's
    // defaults.
    if (color & PNG_COLOR_MASK_COLOR || color == PNG_COLOR_TYPE_PALETTE)
      png_set_rgb_to_gray_fixed(png_, 1, -1, -1);
    // Has to come before png_read_update_info. It gives 7 passes for an interlaced image and 1 for
    // others.
    const int passes = png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);

    face_.coding = layout_.kind == fontx::SheetKind::single_byte ? FaceCoding::fontx_bytes
                   : layout_.kind == fontx::SheetKind::jis_grid  ? FaceCoding::fontx_shift_jis
                                                                 : FaceCoding::fontx_unicode;
    face_.pixel_size = face_.ascent = layout_.cell_height;
    face_.family = layout_.name;
    face_.keeps_coding = true;
    const int64_t plain_height = height_ / scale_;
    row_.assign(static_cast<size_t>(width_), 0);
    if (passes > 1) {
      // Each pass fills in pixels of rows already given: the sampled rows are kept whole.
      kept_.assign(static_cast<size_t>(plain_height * width_), 0);
      for (int pass = 0; pass < passes; ++pass)
        for (int64_t y = 0; y < height_; ++y) {
          // libpng must be asked for each row in turn. At scale 3, rows 0, 3 and 6 are kept and
          // the others go to the scratch row.
          png_bytep into = y % scale_ == 0 ? kept_.data() + (y / scale_) * width_ : row_.data();
          png_read_row(png_, into, nullptr);
        }
      for (int64_t y = 0; y < plain_height; ++y) take_row(kept_.data() + y * width_, y);
      return;
    }
    for (int64_t y = 0; y < height_; ++y) {
      png_read_row(png_, row_.data(), nullptr);
      if (y % scale_ == 0) take_row(row_.data(), y / scale_);
    }
  }

  // One row of dots of the plain sheet; a row of cells is made into glyphs once it is whole.
  void take_row(const png_byte* pixels, int64_t y) {
    // Row 0 comes first and sets the paper for the whole sheet. Ink is whatever falls on the other
    // side of 128, so light glyphs on dark paper read as well as dark on light.
    if (y == 0) paper_ = pixels[0];  // the gap around the cells shows the paper
    const int w = layout_.cell_width, h = layout_.cell_height;
    // For cells 16 high, y 0 is a gap, y 1 to 16 are rows 0 to 15 of band 0, and y 17 is the gap
    // above band 1. The closing gap row of the sheet also gives -1.
    const int64_t band = y / (h + 1), in_band = y % (h + 1) - 1;  // -1: the gap row
    if (in_band < 0 || band >= static_cast<int64_t>(layout_.rows.size())) return;
    const size_t row_bytes = static_cast<size_t>((w + 7) / 8);
    if (in_band == 0) {
      // Made anew for each band, as glyphs_of_band moves strings out of cells_ and dots are only
      // ever added.
      cells_.assign(static_cast<size_t>(layout_.columns), std::string(row_bytes * h, '\0'));
    }
    for (int column = 0; column < layout_.columns; ++column) {
      std::string& g = cells_[static_cast<size_t>(column)];
      const int64_t x0 = 1 + int64_t{column} * (w + 1);
      for (int x = 0; x < w; ++x) {
        // Takes the left pixel of the dot's square. With 8-dot cells at scale 3, column 2 starts
        // at dot 19, pixel 57.
        const int v = pixels[(x0 + x) * scale_];
        if ((v < 128) != (paper_ < 128))
          g[static_cast<size_t>(in_band) * row_bytes + x / 8] |= static_cast<char>(0x80 >> (x % 8));
      }
    }
    // The last row of the band completes its cells.
    if (in_band == h - 1) glyphs_of_band(static_cast<int>(band));
  }

  void glyphs_of_band(int band) {
    for (int column = 0; column < layout_.columns; ++column) {
      std::optional<uint16_t> code = layout_.code_at(column, band);
      if (!code) continue;
      // Where the layout lists blocks, they decide which cells are codes, and a blank cell inside
      // one is kept as a glyph.
      if (!layout_.blocks.empty() && !in_blocks(layout_.blocks, *code)) continue;
      std::string& rows = cells_[static_cast<size_t>(column)];
      // A Unicode sheet shows whole rows of 256 codes; its blank cells are no codes.
      if (layout_.blocks.empty() && layout_.kind == fontx::SheetKind::unicode_rows &&
          rows.find_first_not_of('\0') == std::string::npos)
        continue;
      BitmapGlyph g;
      g.encoding = *code;
      g.advance = g.width = layout_.cell_width;
      g.height = layout_.cell_height;
      g.rows = std::move(rows);
      face_.glyphs.push_back(std::move(g));
    }
  }

  Cursor cursor_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  Stage stage_ = Stage::header;
  result::Error<FaceError> header_fault_{FaceError::malformed, ""};
  const char* failure_ = "";
  int64_t width_ = 0, height_ = 0, scale_ = 1;
  int paper_ = 255;
  fontx::SheetLayout layout_;
  // Buffers live here, not in the frames libpng's errors jump over.
  std::vector<png_byte> row_, kept_;
  std::vector<std::string> cells_;  // the glyphs of the row of cells being read
  BitmapFace face_;
};

}  // namespace

FaceReading read_sheet(const fontx::Source& file) {
  return SheetDecoder(file).run();
}

// The bytes are needed only during the call, since the face holds its own copies of the dots.
FaceReading read_sheet(std::string_view png) {
  fontx::MemorySource file(png);
  return read_sheet(file);
}

}  // namespace fontmake
