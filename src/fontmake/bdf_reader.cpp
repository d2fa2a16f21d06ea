#include "fontmake/bdf_reader.h"

#include <cctype>
#include <charconv>
#include <vector>

#include "codes/ascii.h"
#include "fontx/font.h"

namespace fontmake {

namespace {

struct Fault {
  std::string message;
  FaceError kind = FaceError::malformed;
};

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

// A property's value: a quoted string with "" for a quote, or the rest of the line.
std::string property_string(std::string_view line, std::string_view key) {
  std::string_view rest = line.substr(line.find(key) + key.size());
  size_t open = rest.find('"');
  if (open == std::string_view::npos) {
    auto w = words(rest);
    return w.empty() ? std::string() : std::string(w[0]);
  }
  std::string value;
  for (size_t i = open + 1; i < rest.size(); ++i) {
    if (rest[i] == '"') {
      if (i + 1 < rest.size() && rest[i + 1] == '"') {
        value += '"';
        ++i;
        continue;
      }
      break;
    }
    value += rest[i];
  }
  return value;
}

// The lines of a file read piece by piece, so that only a line and the glyphs are held.
class Lines {
 public:
  explicit Lines(const fontx::Source& file) : file_(file) {}

  // The next line, without its line end, valid until the next call; false at the end.
  bool next(std::string_view& line) {
    for (;;) {
      size_t end = buffer_.find('\n', start_);
      if (end != std::string::npos || at_ == file_.size()) {
        if (start_ == buffer_.size() && at_ == file_.size()) return false;
        if (end == std::string::npos) end = buffer_.size();
        line = std::string_view(buffer_).substr(start_, end - start_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start_ = std::min(buffer_.size(), end + 1);
        return true;
      }
      if (buffer_.size() - start_ > kMaxBdfLine)
        throw Fault{"a line longer than 64 KiB", FaceError::too_large};
      buffer_.erase(0, start_);
      start_ = 0;
      const size_t piece = static_cast<size_t>(std::min<uint64_t>(file_.size() - at_, 1 << 16));
      const size_t had = buffer_.size();
      buffer_.resize(had + piece);
      if (!file_.read(at_, piece, buffer_.data() + had))
        throw Fault{"the file cannot be read", FaceError::unreadable};
      at_ += piece;
    }
  }

 private:
  const fontx::Source& file_;
  std::string buffer_;
  size_t start_ = 0;  // of the next line in buffer_
  uint64_t at_ = 0;   // of the next piece in the file
};

class Parser {
 public:
  explicit Parser(const fontx::Source& file) : lines_(file) {}

  FaceReading run() {
    try {
      parse();
    } catch (const Fault& fault) {
      return result::error(fault.kind, line_
                                           ? "line " + std::to_string(line_) + ": " + fault.message
                                           : fault.message);
    }
    FaceRead read{std::move(face_), {}};
    if (long_rows_)
      read.notes.push_back("line " + std::to_string(first_long_row_) + ": " +
                           fontx::count_of(long_rows_, "glyph has", "glyphs have") +
                           " BITMAP rows longer than their box; the digits past it are ignored");
    return read;
  }

 private:
  bool next_line(std::string_view& line) {
    if (!lines_.next(line)) return false;
    ++line_;
    return true;
  }

  std::string_view expect_line(const char* what) {
    std::string_view line;
    if (!next_line(line)) {
      line_ = 0;
      throw Fault{std::string("the file ends before ") + what};
    }
    return line;
  }

  static int number(std::string_view word, const std::string& what, int low, int high) {
    int value = 0;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size())
      throw Fault{what + " is not a whole number: \"" + std::string(word) + "\""};
    if (value < low || value > high) {
      if (value < 0 && low >= 0) throw Fault{what + " " + std::to_string(value) + " is negative"};
      throw Fault{what + " " + std::to_string(value) + " is out of range (" + std::to_string(low) +
                  " to " + std::to_string(high) + ")"};
    }
    return value;
  }

  static void need(const std::vector<std::string_view>& w, size_t n, const char* usage) {
    if (w.size() < n + 1) throw Fault{std::string(w[0]) + " needs " + usage};
  }

  // What the lines before CHARS say of the font as a whole.
  struct Header {
    int fbb_height = -1, fbb_y = 0;
    bool have_ascent = false, have_descent = false, have_pixel_size = false;
    std::string registry, encoding, font_name;
    int glyph_count = -1;
    int default_advance = -1;
  };

  void parse() {
    auto w = words(expect_line("STARTFONT"));
    if (w.empty() || w[0] != "STARTFONT") throw Fault{"not a BDF font: no STARTFONT"};
    Header h = read_header();
    settle_cell(h);
    read_glyphs(h.glyph_count, h.default_advance);
  }

  // The lines up to CHARS.
  Header read_header() {
    Header h;
    for (;;) {
      const std::string_view line = expect_line("ENDFONT");
      const auto w = words(line);
      if (w.empty()) continue;
      std::string_view key = w[0];
      if (key == "FONT") {
        h.font_name = w.size() > 1 ? std::string(w[1]) : "";
      } else if (key == "SIZE" && w.size() > 4) {
        // BDF 2.3: bits a dot, for fonts with gray levels.
        depth_ = number(w[4], "SIZE bits per dot", 1, 8);
        if (depth_ != 1 && depth_ != 2 && depth_ != 4 && depth_ != 8)
          throw Fault{"SIZE gives " + std::to_string(depth_) + " bits a dot; BDF has 1, 2, 4 or 8"};
      } else if (key == "FONTBOUNDINGBOX") {
        need(w, 4, "width, height and offsets");
        number(w[1], "FONTBOUNDINGBOX width", 0, kMaxGlyphDots);
        h.fbb_height = number(w[2], "FONTBOUNDINGBOX height", 0, kMaxGlyphDots);
        number(w[3], "FONTBOUNDINGBOX x offset", -kMaxGlyphDots, kMaxGlyphDots);
        h.fbb_y = number(w[4], "FONTBOUNDINGBOX y offset", -kMaxGlyphDots, kMaxGlyphDots);
      } else if (key == "DWIDTH") {
        need(w, 1, "an advance");
        h.default_advance = number(w[1], "DWIDTH", 0, kMaxGlyphDots);
      } else if (key == "STARTPROPERTIES") {
        need(w, 1, "a count");
        read_properties(number(w[1], "STARTPROPERTIES count", 0, 1 << 20), h);
      } else if (key == "CHARS") {
        need(w, 1, "a count");
        h.glyph_count = number(w[1], "CHARS", 0, 1 << 20);
        return h;
      } else if (key == "STARTCHAR" || key == "ENDFONT") {
        throw Fault{std::string(key) + " before CHARS"};
      }
    }
  }

  // The lines up to ENDPROPERTIES, which must be `count`.
  void read_properties(int count, Header& h) {
    int found = 0;
    for (;;) {
      const std::string_view line = expect_line("ENDPROPERTIES");
      const auto p = words(line);
      if (p.empty()) continue;
      if (p[0] == "ENDPROPERTIES") break;
      if (p[0] == "STARTCHAR" || p[0] == "CHARS" || p[0] == "ENDFONT")
        throw Fault{std::string(p[0]) + " inside the properties: no ENDPROPERTIES"};
      ++found;
      std::string name(p[0]);
      auto integer = [&](int low) {
        need(p, 1, "a value");
        return number(p[1], name, low, kMaxGlyphDots);
      };
      if (name == "PIXEL_SIZE") {
        face_.pixel_size = integer(1);
        h.have_pixel_size = true;
      } else if (name == "FONT_ASCENT") {
        face_.ascent = integer(-kMaxGlyphDots);
        h.have_ascent = true;
      } else if (name == "FONT_DESCENT") {
        face_.descent = integer(-kMaxGlyphDots);
        h.have_descent = true;
      } else if (name == "CHARSET_REGISTRY") {
        h.registry = property_string(line, "CHARSET_REGISTRY");
      } else if (name == "CHARSET_ENCODING") {
        h.encoding = property_string(line, "CHARSET_ENCODING");
      } else if (name == "FAMILY_NAME") {
        face_.family = property_string(line, "FAMILY_NAME");
      }
    }
    if (found != count)
      throw Fault{"STARTPROPERTIES says " + std::to_string(count) + " properties, " +
                  std::to_string(found) + " are given"};
  }

  // The face's cell and charset from what the header gave.
  void settle_cell(Header& h) {
    if (!h.have_ascent || !h.have_descent) {
      if (h.fbb_height < 0 && !h.have_pixel_size)
        throw Fault{
            "no FONT_ASCENT and FONT_DESCENT, PIXEL_SIZE or FONTBOUNDINGBOX gives the "
            "cell"};
      if (h.fbb_height >= 0) {
        if (!h.have_ascent) face_.ascent = h.fbb_height + h.fbb_y;
        if (!h.have_descent) face_.descent = -h.fbb_y;
      } else {
        if (!h.have_ascent) face_.ascent = face_.pixel_size - face_.descent;
      }
    }
    // The line the glyphs stand on decides the cell; some fonts' PIXEL_SIZE is wrong (Sony's
    // 8x16rk says 24).
    if (!h.have_pixel_size || (h.have_ascent && h.have_descent && face_.ascent + face_.descent > 0))
      face_.pixel_size = face_.ascent + face_.descent;
    if (face_.pixel_size <= 0 || face_.pixel_size > 255)
      throw Fault{"the cell is " + std::to_string(face_.pixel_size) +
                      " dots high (FONT_ASCENT + FONT_DESCENT); a FONTX2 cell is 1 to 255",
                  FaceError::bad_cell};
    if (h.registry.empty() && !h.font_name.empty()) {
      // The charset is the XLFD name's last two fields.
      const std::string& name = h.font_name;
      size_t dash = name.rfind('-');
      size_t dash2 =
          dash == std::string::npos || dash == 0 ? std::string::npos : name.rfind('-', dash - 1);
      if (dash2 != std::string::npos) {
        h.registry = name.substr(dash2 + 1, dash - dash2 - 1);
        h.encoding = name.substr(dash + 1);
      }
    }
    face_.registry = codes::upper(h.registry + (h.encoding.empty() ? "" : "-" + h.encoding));
  }

  // The glyphs after CHARS, up to ENDFONT: `glyph_count` of them.
  void read_glyphs(int glyph_count, int default_advance) {
    int found = 0;
    for (;;) {
      const auto w = words(expect_line("ENDFONT"));
      if (w.empty()) continue;
      if (w[0] == "ENDFONT") break;
      if (w[0] != "STARTCHAR") {
        if (w[0] == "COMMENT") continue;
        throw Fault{"\"" + std::string(w[0]) + "\" where STARTCHAR or ENDFONT belongs"};
      }
      if (++found > glyph_count)
        throw Fault{"more glyphs than CHARS says (" + std::to_string(glyph_count) + ")"};
      read_glyph(default_advance);
    }
    if (found != glyph_count)
      throw Fault{"CHARS says " + std::to_string(glyph_count) + " glyphs, " +
                  std::to_string(found) + " are given"};
  }

  void read_glyph(int default_advance) {
    BitmapGlyph glyph;
    glyph.advance = default_advance;
    bool have_box = false, have_encoding = false;
    for (;;) {
      std::string_view line = expect_line("ENDCHAR");
      auto w = words(line);
      if (w.empty()) continue;
      std::string_view key = w[0];
      if (key == "ENCODING") {
        need(w, 1, "a code");
        glyph.encoding = number(w[1], "ENCODING", -1, 0x7FFFFFFF);
        have_encoding = true;
      } else if (key == "DWIDTH") {
        need(w, 1, "an advance");
        glyph.advance = number(w[1], "DWIDTH", 0, kMaxGlyphDots);
      } else if (key == "BBX") {
        need(w, 4, "width, height and offsets");
        glyph.width = number(w[1], "BBX width", 0, kMaxGlyphDots);
        glyph.height = number(w[2], "BBX height", 0, kMaxGlyphDots);
        glyph.x_offset = number(w[3], "BBX x offset", -kMaxGlyphDots, kMaxGlyphDots);
        glyph.y_offset = number(w[4], "BBX y offset", -kMaxGlyphDots, kMaxGlyphDots);
        have_box = true;
      } else if (key == "BITMAP") {
        if (!have_box) throw Fault{"BITMAP before BBX"};
        read_bitmap(glyph);
      } else if (key == "ENDCHAR") {
        break;
      } else if (key == "STARTCHAR" || key == "ENDFONT") {
        throw Fault{std::string(key) + " inside a glyph: no ENDCHAR"};
      }
    }
    if (!have_encoding) throw Fault{"a glyph without ENCODING"};
    if (!have_box) throw Fault{"a glyph without BBX"};
    if (glyph.advance < 0) throw Fault{"a glyph without DWIDTH"};
    if (glyph.rows.size() != static_cast<size_t>((glyph.width + 7) / 8) * glyph.height)
      throw Fault{"a glyph without BITMAP"};
    face_.glyphs.push_back(std::move(glyph));
  }

  void read_bitmap(BitmapGlyph& glyph) {
    const size_t stride = static_cast<size_t>((glyph.width + 7) / 8);
    // A row of the file holds `depth_` bits a dot, in whole bytes.
    const size_t digits = 2 * ((static_cast<size_t>(glyph.width) * depth_ + 7) / 8);
    glyph_bytes_ += stride * static_cast<size_t>(glyph.height);
    if (glyph_bytes_ > kMaxBdfGlyphBytes)
      throw Fault{"the glyphs take more than 256 MiB", FaceError::too_large};
    glyph.rows.assign(stride * glyph.height, '\0');
    bool long_row = false;
    for (int row = 0; row < glyph.height; ++row) {
      std::string_view line = expect_line("the BITMAP rows");
      auto w = words(line);
      std::string_view hex = w.empty() ? std::string_view() : w[0];
      if (hex == "ENDCHAR")
        throw Fault{"BITMAP has " + std::to_string(row) + " rows, BBX says " +
                    std::to_string(glyph.height)};
      if (hex.size() < digits || hex.size() % 2 != 0)
        throw Fault{"BITMAP row \"" + std::string(hex).substr(0, 16) + "\" has " +
                    std::to_string(hex.size()) + " hex digits, BBX width " +
                    std::to_string(glyph.width) + " needs " + std::to_string(digits)};
      for (size_t i = 0; i < hex.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(hex[i])))
          throw Fault{"bad hex digit '" + std::string(1, hex[i]) + "' in a BITMAP row"};
      }
      if (hex.size() > digits && !long_row) {
        long_row = true;
        if (!long_rows_) first_long_row_ = line_;
      }
      // A dot is drawn at half intensity or more, as the font driver draws gray fonts.
      const unsigned levels = (1u << depth_) - 1, half = 1u << (depth_ - 1);
      for (int x = 0; x < glyph.width; ++x) {
        const size_t bit = static_cast<size_t>(x) * depth_;
        unsigned byte = 0;
        std::from_chars(hex.data() + bit / 8 * 2, hex.data() + bit / 8 * 2 + 2, byte, 16);
        const unsigned value = (byte >> (8 - depth_ - bit % 8)) & levels;
        if (value >= half)
          glyph.rows[static_cast<size_t>(row) * stride + static_cast<size_t>(x) / 8] |=
              static_cast<char>(0x80 >> (x % 8));
      }
    }
    long_rows_ += long_row;
  }

  Lines lines_;
  size_t line_ = 0;
  int depth_ = 1;           // bits a dot
  size_t glyph_bytes_ = 0;  // of the glyphs so far
  size_t long_rows_ = 0;    // glyphs with rows longer than their box
  size_t first_long_row_ = 0;
  BitmapFace face_;
};

}  // namespace

FaceReading read_bdf(const fontx::Source& file) {
  return Parser(file).run();
}

FaceReading read_bdf(std::string_view text) {
  fontx::MemorySource file(text);
  return read_bdf(file);
}

}  // namespace fontmake
