// What every glyph source shares: the line graphics of Japanese DOS screens, and reading
// a font file without waiting on a FIFO or device.
#include "glyphs/source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace glyphs {

namespace {

// One bit per arm of a box piece, running from the cell's centre to that edge, so a corner or
// crossing is the OR of its arms.
enum : unsigned { kLeft = 1, kRight = 2, kUp = 4, kDown = 8 };

// A view of the caller's pattern, which it neither owns nor clears. Dots outside the cell are
// dropped, so the lines below may overrun the edge.
struct Cell {
  int width, height;
  uint8_t* pattern;
  void dot(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    // Rows are padded to whole bytes: at width 12 a row takes 2 bytes, so dot (9, 3) is byte 3 * 2
    // + 1 = 7, mask 0x80 >> 1 = 0x40.
    pattern[y * ((width + 7) / 8) + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  void hline(int x0, int x1, int y) const {
    for (int x = x0; x <= x1; ++x) dot(x, y);
  }
  void vline(int x, int y0, int y1) const {
    for (int y = y0; y <= y1; ++y) dot(x, y);
  }
};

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
  // Even sizes have no middle dot, so the centre leans left and up: an 8 x 16 cell gives (3, 7).
  // The arms share this dot and meet without a gap.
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
  // The shorter distance from the centre to an edge, so that both halves of a head fit: at width
  // 8, min(3, 4) = 3.
  int head_x = std::min(cx, width - 1 - cx), head_y = std::min(cy, height - 1 - cy);
  switch (code) {
    case 0x1C:  // ↑
    case 0x07:  // ↓
      cell.vline(cx, my, height - 1 - my);
      // The tip is one dot at the shaft's end, and each row further in is one dot wider on both
      // sides.
      for (int i = 0; i <= head_x; ++i) {
        int y = code == 0x1C ? my + i : height - 1 - my - i;
        cell.hline(cx - i, cx + i, y);
      }
      return true;
    case 0x1E:  // →
    case 0x1F:  // ←
      cell.hline(mx, width - 1 - mx, cy);
      // Bounded by head_x too, so the head's length along the shaft stays within half the cell's
      // width.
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
  // Checks the descriptor already open, so the file tested is the file read.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char chunk[65536];
  while (ok && bytes.size() < limit) {
    const ssize_t r = ::read(fd, chunk, std::min(sizeof chunk, limit - bytes.size()));
    // A signal interrupted the read before any data came, so it is tried again.
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) ok = false;
    // Zero is the end of the file and leaves ok true, so an empty file succeeds with no bytes.
    if (r <= 0) break;
    bytes.append(chunk, static_cast<size_t>(r));
  }
  ::close(fd);
  return ok;
}

}  // namespace glyphs
