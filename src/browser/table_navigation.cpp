#include "browser/table_navigation.h"

#include <algorithm>

#include "pc/keys.h"

namespace kdj {

namespace {

constexpr int16_t kCellColumns = 48;  // byte columns 6 to 53
constexpr int16_t kTableRows = 336;   // pixel rows 48 to 383

}  // namespace

TableLayout table_layout(int16_t width, int16_t height) {
  if (width <= 24 && height <= 24) return {16, 12, 3, 24};
  const auto column_pitch = static_cast<int16_t>(std::max(3, (width + 7) / 8));
  const auto row_pitch = static_cast<int16_t>(std::max(24, (height + 3) / 4 * 4));
  return {static_cast<int16_t>(kCellColumns / column_pitch),
          static_cast<int16_t>(kTableRows / row_pitch), column_pitch, row_pitch};
}

int table_cell_at(const TableLayout& layout, int x, int y) {
  if (x < kTableLeft * 8 || y < kTableTop) return -1;
  const int column = (x / 8 - kTableLeft) / layout.column_pitch;
  const int row = (y - kTableTop) / layout.row_pitch;
  if (column >= layout.columns || row >= layout.rows) return -1;
  return row * layout.columns + column;
}

int16_t TablePages::count(int32_t k) const {
  if (k < 0 || k >= total || static_cast<size_t>(k) >= size.size()) return 0;
  return static_cast<int16_t>(std::min<int32_t>(size[k], capacity));
}

namespace {

class Walk {
 public:
  Walk(const TablePages& pages, const TablePosition& from) : pages_(pages), at_(from) {}

  int16_t count() const { return pages_.count(at_.page); }
  bool has_previous() const { return at_.page > 0; }
  bool has_next() const { return at_.page < pages_.total - 1; }
  void next() {
    at_.offset += int64_t{count()} * pages_.bytes_per_glyph;
    ++at_.page;
    changed_ = true;
  }
  void previous() {
    --at_.page;
    at_.offset -= int64_t{count()} * pages_.bytes_per_glyph;
    changed_ = true;
  }
  void first_page() {
    at_.page = 0;
    at_.offset = 0;
    changed_ = true;
  }
  int16_t& index() { return at_.index; }
  TableMove result() const { return {at_, changed_}; }

 private:
  const TablePages& pages_;
  TablePosition at_;
  bool changed_ = false;
};

}  // namespace

TableMove navigate_table(const TablePages& pages, const TablePosition& from, TableKey key,
                         bool shift) {
  Walk w(pages, from);
  int16_t& i = w.index();
  const int16_t count = w.count();
  const int16_t n_col = pages.columns;
  const int16_t col = i % n_col;
  const int16_t row = i / n_col;
  switch (key) {
    case TableKey::Up:
      if (i >= n_col) {
        i = shift ? col : i - n_col;
      } else if (w.has_previous()) {
        w.previous();
        const int16_t n = w.count();
        i = col + n_col * (n / n_col);
        if (i >= n) i -= n_col;
        if (i < 0) i = 0;
      }
      break;
    case TableKey::Down:
      if (i < count - n_col) {
        if (shift) {
          i = col + n_col * (count / n_col);
          if (i >= count) i -= n_col;
        } else {
          i += n_col;
        }
      } else if (w.has_next()) {
        w.next();
        const int16_t n = w.count();
        i = col >= n ? n - 1 : col;
      }
      break;
    case TableKey::Left:
      if (shift) {
        i = n_col * row;
      } else if (i > 0) {
        --i;
      } else if (w.has_previous()) {
        w.previous();
        i = w.count() - 1;
      }
      break;
    case TableKey::Right:
      if (shift) {
        i = n_col * row + n_col - 1;
        if (i >= count) i = count - 1;
      } else if (i < count - 1) {
        ++i;
      } else if (w.has_next()) {
        w.next();
        i = 0;
      }
      break;
    case TableKey::PageUp:
      if (w.has_previous()) {
        w.previous();
        i = 0;
      }
      break;
    case TableKey::PageDown:
      if (w.has_next()) {
        w.next();
        i = 0;
      }
      break;
    case TableKey::Home:
      if (shift) w.first_page();
      i = 0;
      break;
    case TableKey::End:
      if (shift && w.has_next()) {
        while (w.has_next()) w.next();
      }
      i = w.count() - 1;
      break;
  }
  // An empty page (a damaged block table) still keeps the cursor on index 0.
  if (i < 0) i = 0;
  return w.result();
}

std::optional<TableKey> table_key(const std::string& key) {
  struct Row {
    const pc::Bytes& key;
    char ctrl_letter;  // 0: none
    TableKey stands_for;
  };
  static const Row kRows[] = {
      {pc::key::up, 'E', TableKey::Up},        {pc::key::down, 'X', TableKey::Down},
      {pc::key::left, 'S', TableKey::Left},    {pc::key::right, 'D', TableKey::Right},
      {pc::key::pg_up, 'R', TableKey::PageUp}, {pc::key::pg_dn, 'C', TableKey::PageDown},
      {pc::key::home, 0, TableKey::Home},      {pc::key::end, 0, TableKey::End},
  };
  for (const Row& row : kRows) {
    if (key == row.key) return row.stands_for;
    if (row.ctrl_letter && key.size() == 1 && key[0] == pc::key::ctrl(row.ctrl_letter))
      return row.stands_for;
  }
  return std::nullopt;
}

}  // namespace kdj
