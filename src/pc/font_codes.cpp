/*
 * Turns Shift-JIS codes into JIS and Unicode values, draws box pieces and arrows into one-bit
 * patterns, and loads regular files up to a size limit. Decoding uses either a built-in table or
 * an iconv descriptor that lives as long as its decoder; 0 stands for no conversion. For line
 * graphics, a code becomes a set of arms or an arrow, and Cell sets the dots. Dots are only ever
 * switched on, so the caller must pass a zeroed pattern.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if KDJ_CP932_TABLE
#include "pc/cp932_table.h"
#else
#include <iconv.h>
#endif

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>

#include "fontx/codes.h"
#include "pc/font_source.h"

namespace pc::font {

uint16_t sjis_to_jis(uint16_t sjis) {
  return fontx::sjis_to_jis(sjis);
}

#if KDJ_CP932_TABLE
Cp932Decoder::Cp932Decoder() : cd_(nullptr) {}
Cp932Decoder::~Cp932Decoder() = default;
uint32_t Cp932Decoder::decode(uint16_t sjis) {
  (void)cd_;
  return cp932::decode(sjis);
}
#else
// UTF-32LE names its byte order, so iconv writes no byte order mark and one character is exactly
// four bytes. If the open fails, -1 is kept in cd_ and decode() answers 0 for every code.
Cp932Decoder::Cp932Decoder() : cd_(iconv_open("UTF-32LE", "CP932")) {}

Cp932Decoder::~Cp932Decoder() {
  if (cd_ != reinterpret_cast<void*>(-1)) iconv_close(static_cast<iconv_t>(cd_));
}

uint32_t Cp932Decoder::decode(uint16_t sjis) {
  if (cd_ == reinterpret_cast<void*>(-1)) return 0;
  iconv_t cd = static_cast<iconv_t>(cd_);
  // The lead byte goes first: 82A0h is passed as 82 A0 and comes back as 42 30 00 00, read below
  // as U+3042.
  char in[2] = {static_cast<char>(sjis >> 8), static_cast<char>(sjis & 0xFF)};
  unsigned char out[8] = {};
  char* src = in;
  char* dst = reinterpret_cast<char*>(out);
  // There is room for two characters so that a pair of single bytes, such as 0041h, converts to
  // eight bytes and is then refused by the count.
  size_t left = sizeof in, room = sizeof out;
  // Resets the conversion state, so a code that failed earlier cannot affect this one.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  size_t r = iconv(cd, &src, &left, &dst, &room);
  // Exactly one character from both bytes, or the code is not one double-byte character.
  if (r == static_cast<size_t>(-1) || left != 0 || sizeof out - room != 4) return 0;
  return out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24;
}
#endif

uint32_t single_byte_unicode(uint16_t code) {
  // The range check comes before the cast, which would otherwise turn 141h into 41h.
  return code > 0xFF ? 0 : fontx::single_byte_unicode(static_cast<uint8_t>(code));
}

namespace {

enum : unsigned { kLeft = 1, kRight = 2, kUp = 4, kDown = 8 };

struct Cell {
  int width, height;
  uint8_t* pattern;
  // Dots outside the cell are dropped, so the callers need not clip. In a cell 12 wide, rows take
  // 2 bytes, and dot (9, 2) is mask 40h in byte 5.
  void dot(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pattern[y * ((width + 7) / 8) + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  void hline(int x0, int x1, int y) const {
    for (int x = x0; x <= x1; ++x) dot(x, y);
  }
  void vline(int x, int y0, int y1) const {
    for (int y = y0; y <= y1; ++y) dot(x, y);
  }
};

// The arms that leave the centre of the cell; 0 means the code is no box piece and may still be an
// arrow.
unsigned box_piece(uint16_t code) {
  switch (code) {
    case 0x01:
      return kRight | kDown;  // ┌
    case 0x02:
      return kLeft | kDown;  // ┐
    case 0x03:
      return kRight | kUp;  // └
    case 0x04:
      return kLeft | kUp;  // ┘
    case 0x05:
      return kUp | kDown;  // │
    case 0x06:
      return kLeft | kRight;  // ─
    case 0x10:
      return kLeft | kRight | kUp | kDown;  // ┼
    case 0x15:
      return kLeft | kRight | kUp;  // ┴
    case 0x16:
      return kLeft | kRight | kDown;  // ┬
    case 0x17:
      return kLeft | kUp | kDown;  // ┤
    case 0x19:
      return kRight | kUp | kDown;  // ├
    default:
      return 0;
  }
}

}  // namespace

bool draw_line_graphic(uint16_t code, int width, int height, uint8_t* pattern) {
  if (width <= 0 || height <= 0) return false;
  Cell cell{width, height, pattern};
  // Even sizes have no middle dot, so the centre leans left and up: an 8x16 cell gives (3, 7).
  // Every arm includes this dot and runs to the cell's edge, so pieces join within a cell and
  // between neighbours.
  int cx = (width - 1) / 2, cy = (height - 1) / 2;
  if (unsigned piece = box_piece(code)) {
    if (piece & kLeft) cell.hline(0, cx, cy);
    if (piece & kRight) cell.hline(cx, width - 1, cy);
    if (piece & kUp) cell.vline(cx, 0, cy);
    if (piece & kDown) cell.vline(cx, cy, height - 1);
    return true;
  }
  // Arrows: a shaft with a head as wide as the cell allows.
  int mx = width / 8, my = height / 8;
  int head_x = std::min(cx, width - 1 - cx), head_y = std::min(cy, height - 1 - cy);
  switch (code) {
    case 0x1C:  // ↑
    case 0x07:  // ↓
      cell.vline(cx, my, height - 1 - my);
      // In an 8x16 cell the up arrow starts as one dot in row 2 and widens to seven dots, columns
      // 0 to 6, in row 5.
      for (int i = 0; i <= head_x; ++i) {
        int y = code == 0x1C ? my + i : height - 1 - my - i;
        cell.hline(cx - i, cx + i, y);
      }
      return true;
    case 0x1E:  // →
    case 0x1F:  // ←
      cell.hline(mx, width - 1 - mx, cy);
      // The length of the head is bounded by both half-sizes, so in a narrow cell it does not run
      // past the middle of the shaft.
      for (int i = 0; i <= std::min(head_y, head_x); ++i) {
        int x = code == 0x1F ? mx + i : width - 1 - mx - i;
        cell.vline(x, cy - i, cy + i);
      }
      return true;
    default:
      return false;
  }
}

bool read_file(const std::string& path, std::string& bytes, size_t limit) {
  bytes.clear();
  // Opened without waiting: a FIFO or device put in a font's place is no font.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  // The check is made on the open descriptor, so it describes the very file that is read, even if
  // the path changes meanwhile.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char chunk[65536];
  while (ok && bytes.size() < limit) {
    // The request shrinks to what the limit leaves: with a limit of 70000, full reads ask for
    // 65536 and then 4464 bytes.
    const ssize_t r = ::read(fd, chunk, std::min(sizeof chunk, limit - bytes.size()));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) ok = false;
    if (r <= 0) break;
    bytes.append(chunk, static_cast<size_t>(r));
  }
  ::close(fd);
  return ok;
}

}  // namespace pc::font
