// Cursor and page arithmetic of the character table, apart from the screen.
#pragma once

#include <cstdint>
#include <vector>

namespace kdj {

enum class TableKey { Up, Down, Left, Right, PageUp, PageDown, Home, End };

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

  // Codes of page k as the table uses them: at most a page's 192, none for a page outside
  // the table, so that a damaged page table never sends the table beyond its 12 rows.
  int16_t count(int32_t k) const;
};

// One cursor key. The offset is carried by adding and subtracting one page's bytes per page
// step; only Shift+Home sets it to 0 with page 0.
TableMove navigate_table(const TablePages& pages, const TablePosition& from, TableKey key,
                         bool shift);

}  // namespace kdj
