// Cursor and page arithmetic of the character table, apart from the screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kdj {

// Where the character table puts a font's glyphs: cells at their real size, `columns` to a
// row from byte column 6 on, `rows` table rows from pixel row 48 on. Up to 24 dots, 16 cells
// of 3 columns by 12 rows of 24 pixel rows; a larger glyph takes its own width in byte columns
// and its height rounded up to 4 rows, as many as fit left of the enlarged view (columns 6 to
// 53) and above the bottom (rows 48 to 383).
struct TableLayout {
  int16_t columns;       // cells a row
  int16_t rows;          // table rows a page
  int16_t column_pitch;  // byte columns from a cell to the next
  int16_t row_pitch;     // pixel rows from a table row to the next
  int16_t capacity() const { return static_cast<int16_t>(columns * rows); }
};

TableLayout table_layout(int16_t width, int16_t height);

inline constexpr int16_t kTableLeft = 6;  // the byte column of the first cell
inline constexpr int16_t kTableTop = 48;  // the pixel row of the first table row

// The index on the page of the cell under screen pixel (x, y), or -1 where no cell is.
int table_cell_at(const TableLayout& layout, int x, int y);

enum class TableKey { Up, Down, Left, Right, PageUp, PageDown, Home, End };

// The cursor key a key stands for in the character table and the code map: the cursor keys,
// and the WordStar Ctrl letters beside them (Ctrl-E up, -X down, -S left, -D right, -R page
// up, -C page down). None for any other key.
std::optional<TableKey> table_key(const std::string& key);

struct TablePosition {
  int32_t page = 0;
  int16_t index = 0;
  int64_t offset = 0;  // bytes from the start of the glyph data to the page
};

struct TableMove {
  TablePosition to;
  bool reload = false;  // the page must be read again (it changed, or Shift+Home)
};

struct TablePages {
  const std::vector<uint16_t>& size;  // codes per page
  int32_t total;
  int16_t bytes_per_glyph;
  int16_t columns = 16;    // cells a table row
  int16_t capacity = 192;  // cells a page

  // Codes of page k as the table uses them: at most what a page shows, none for a page
  // outside the table, so that a damaged page table never sends the table beyond its rows.
  int16_t count(int32_t k) const;
};

// One cursor key. The offset is carried by adding and subtracting one page's bytes per page
// step; only Shift+Home sets it to 0 with page 0.
TableMove navigate_table(const TablePages& pages, const TablePosition& from, TableKey key,
                         bool shift);

}  // namespace kdj
