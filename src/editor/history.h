// The dot editor's history of steps, for undo and redo.
#pragma once

#include <cstddef>
#include <deque>

#include "program/program.h"

namespace kdj {

// How many steps the history keeps, undone ones included; older ones are let go. At most 512
// bytes a pattern (64 x 64 dots): 128 KiB at most.
inline constexpr size_t kHistorySteps = 256;

// The steps of the glyph being edited: each a change of its pattern as the user sees one (a
// stroke of the pen, a Space, a whole-pattern operation, a command's change). A step that
// changes nothing is none.
struct EditHistory {
  std::deque<Bytes> undo;   // the pattern before each step, the latest last
  std::deque<Bytes> redo;   // the pattern after each step undone, the latest undone last
  Bytes base;               // the pattern as the latest step (or the start) left it
  bool press_only = false;  // the pen is down and has done nothing but flip the dot of its press
};

// A history of no steps, from `pattern`.
void start_history(EditHistory& h, const Bytes& pattern);
// `pattern` as it differs from the base is a step: it can be undone, and what was undone can no
// longer be redone.
void record_step(EditHistory& h, const Bytes& pattern);
// The latest step taken back, or the latest step undone done again: false when there is none,
// `pattern` left as it is.
bool undo_step(EditHistory& h, Bytes& pattern);
bool redo_step(EditHistory& h, Bytes& pattern);

}  // namespace kdj
