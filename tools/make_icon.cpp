// The PNG icons of packaging/kdj.svg, a glyph drawn a square a dot: paints the SVG's rects
// (whole numbers in its viewBox, a #rrggbb fill each) at each size, a whole number of pixels
// a dot. Any other drawing element is refused, so that the PNGs show what the SVG does.
//   kdj-icon ICON.svg OUT-DIR SIZE...   writes OUT-DIR/SIZE/kdj.png
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Text flows one way: read_drawing turns the SVG into a Drawing, and for each size paint fills an
// RGB buffer that write_png encodes. The range checks made while reading are what let paint index
// its buffer without any of its own. main adds the last condition, a square drawing whose width
// divides the size. The first size that fails ends the run, and icons already written for earlier
// sizes stay.
struct Rect {
  int x, y, width, height;
  unsigned char rgb[3];
};

struct Drawing {
  int width = 0, height = 0;  // the viewBox, in dots
  std::vector<Rect> rects;
};

// The whitespace required before the name keeps a search for width from matching inside
// stroke-width. The name goes into the pattern unescaped, so it must hold no regex metacharacters.
std::optional<std::string> attribute(const std::string& element, const std::string& name) {
  const std::regex pattern("\\s" + name + "=\"([^\"]*)\"");
  std::smatch m;
  if (!std::regex_search(element, m, pattern)) return std::nullopt;
  return m[1].str();
}

// Four digits at most keep std::stoi in range and the later sums such as x + width small. "12"
// gives 12; "", "-1", "1.5" and "12345" give nullopt.
std::optional<int> whole(const std::optional<std::string>& text) {
  if (!text || text->empty() || text->size() > 4) return std::nullopt;
  for (char c : *text)
    if (c < '0' || c > '9') return std::nullopt;
  return std::stoi(*text);
}

std::optional<Drawing> read_drawing(const std::string& svg, std::string& error) {
  Drawing d;
  // A letter must follow the "<", so closing tags, the XML declaration and comment openers are
  // passed over.
  const std::regex element("<([a-zA-Z]+)[^>]*>");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element);
       it != std::sregex_iterator(); ++it) {
    const std::string tag = (*it)[1], text = (*it)[0];
    if (tag == "title") continue;
    if (tag == "svg") {
      static const std::regex box(R"(^0 0 (\d{1,3}) (\d{1,3})$)");
      std::smatch m;
      const std::string view = attribute(text, "viewBox").value_or("");
      if (!std::regex_match(view, m, box)) {
        error = "the svg element needs a viewBox 0 0 W H";
        return std::nullopt;
      }
      d.width = std::stoi(m[1]);
      d.height = std::stoi(m[2]);
      continue;
    }
    if (tag != "rect") {
      error = "<" + tag + "> is not a rect";
      return std::nullopt;
    }
    const auto x = whole(attribute(text, "x")), y = whole(attribute(text, "y"));
    const auto w = whole(attribute(text, "width")), h = whole(attribute(text, "height"));
    const std::string fill = attribute(text, "fill").value_or("");
    static const std::regex colour("^#[0-9a-fA-F]{6}$");
    // The svg element must come before the rects, since width and height are 0 until it is read.
    // Negative numbers never get past whole, so only the far edges need a check: in 16 dots, x 10
    // with width 6 fits and width 7 is refused.
    if (!x || !y || !w || !h || !std::regex_match(fill, colour) || *x + *w > d.width ||
        *y + *h > d.height) {
      error = "a rect needs whole x, y, width and height inside the viewBox and a #rrggbb fill: " +
              text;
      return std::nullopt;
    }
    Rect r{*x, *y, *w, *h, {}};
    // For #1a2b3c, i = 1 takes the two characters at offset 3, "2b", which is 43.
    for (int i = 0; i < 3; ++i)
      r.rgb[i] = static_cast<unsigned char>(std::stoi(fill.substr(1 + 2 * i, 2), nullptr, 16));
    d.rects.push_back(r);
  }
  if (!d.width || d.rects.empty()) {
    error = "no svg element with rects";
    return std::nullopt;
  }
  return d;
}

// The drawing at `scale` pixels a dot, as RGB rows.
std::vector<unsigned char> paint(const Drawing& d, int scale) {
  const size_t stride = static_cast<size_t>(d.width * scale) * 3;
  // Dots that no rect covers stay black, from the zero fill.
  std::vector<unsigned char> pixels(stride * static_cast<size_t>(d.height * scale), 0);
  // Rects are painted in document order, so a later one covers an earlier one, as in SVG.
  for (const Rect& r : d.rects)
    for (int y = r.y * scale; y < (r.y + r.height) * scale; ++y)
      for (int x = r.x * scale; x < (r.x + r.width) * scale; ++x)
        for (int c = 0; c < 3; ++c)
          pixels[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3 + c] = r.rgb[c];
  return pixels;
}

bool write_png(const std::filesystem::path& path, int width, int height,
               const std::vector<unsigned char>& pixels) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = false;
  // A libpng error jumps back here with a nonzero value, skipping the block. ok is set after the
  // last write call, so it is still false then.
  if (info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
      png_write_row(png, pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3);
    png_write_end(png, nullptr);
    ok = true;
  }
  png_destroy_write_struct(&png, &info);
  // fclose comes first so that the file is closed even when encoding failed, and a failed final
  // flush counts as failure.
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "Usage: kdj-icon ICON.svg OUT-DIR SIZE...\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream svg;
  svg << in.rdbuf();
  std::string error;
  const std::optional<Drawing> drawing = read_drawing(svg.str(), error);
  // A file that can't be opened also yields empty text and a parse error, so the stream's state
  // picks the message.
  if (!in || !drawing) {
    std::cerr << "kdj-icon: " << argv[1] << ": " << (in ? error : "cannot be read") << "\n";
    return 1;
  }
  for (int i = 3; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    // read_drawing refuses a zero width, so the remainder is defined. With 16 dots, 48 gives a
    // scale of 3, while 40 leaves 8 and is refused.
    if (drawing->width != drawing->height || size <= 0 || size % drawing->width) {
      std::cerr << "kdj-icon: " << argv[i] << " is no whole number of pixels a dot\n";
      return 1;
    }
    const std::filesystem::path dir = std::filesystem::path(argv[2]) / argv[i];
    std::filesystem::create_directories(dir);
    const int scale = size / drawing->width;
    if (!write_png(dir / "kdj.png", size, size, paint(*drawing, scale))) {
      std::cerr << "kdj-icon: " << (dir / "kdj.png").string() << " cannot be written\n";
      return 1;
    }
  }
  return 0;
}
