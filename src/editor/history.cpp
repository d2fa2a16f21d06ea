// The dot editor's history of steps, for undo and redo.
#include "editor/history.h"

#include <utility>

namespace kdj {

namespace {

// Moves the pattern one step along: `from` gives the pattern to go to, `to` keeps the one left.
bool step(std::deque<Bytes>& from, std::deque<Bytes>& to, EditHistory& h, Bytes& pattern) {
  if (from.empty()) return false;
  to.push_back(std::move(pattern));
  pattern = std::move(from.back());
  from.pop_back();
  h.base = pattern;
  return true;
}

}  // namespace

void start_history(EditHistory& h, const Bytes& pattern) {
  h.undo.clear();
  h.redo.clear();
  h.base = pattern;
  h.press_only = false;
}

void record_step(EditHistory& h, const Bytes& pattern) {
  if (pattern == h.base) return;
  h.undo.push_back(std::move(h.base));
  if (h.undo.size() > kHistorySteps) h.undo.pop_front();
  h.redo.clear();
  h.base = pattern;
}

bool undo_step(EditHistory& h, Bytes& pattern) {
  return step(h.undo, h.redo, h, pattern);
}

bool redo_step(EditHistory& h, Bytes& pattern) {
  return step(h.redo, h.undo, h, pattern);
}

}  // namespace kdj
