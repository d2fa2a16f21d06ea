// The replay script: one command per line, parsed in full before the program starts.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codes/text.h"
#include "pc/bytes.h"
#include "pc/keyboard.h"
#include "result/result.h"

namespace replay {

enum class Op { keys, hold, release, mouse_move, mouse_button, wait, ticks, shot, dump };

// What one line may ask: a longer line, or a larger count of `wait` or `ticks`, is an error
// of the script, so that no line makes the runner take unbounded memory or time.
constexpr size_t kMaxLineBytes = 4096;  // the line end not counted
constexpr uint32_t kMaxCount = 65535;
// A script longer than this is an error of the script (at the line it reaches), so that an
// endless one (a device, a FIFO fed without end) is not read for ever.
constexpr size_t kMaxScriptBytes = 4 * 1024 * 1024;

struct Command {
  Op op = Op::keys;
  int line = 0;                    // 1-based line of the script
  std::vector<pc::KeyEntry> keys;  // keys: in typing order, with their momentary Shift
  uint8_t flags = 0;               // hold, release: shift flag bits
  int dx = 0, dy = 0;              // mouse_move: mickeys
  bool down = false;               // mouse_button: the left button
  uint32_t count = 0;              // wait: keyboard reads; ticks: timer ticks
  std::string name;                // shot, dump: a plain file name, without extension
};

// An error of the script is the line it is on (the error's kind) and what is wrong there.
struct ScriptError {
  int line = 0;
};
using Script = result::Result<std::vector<Command>, ScriptError>;

// Parses the whole text; the first line it cannot read is the error.
Script parse_script(std::string_view text);
// Reads and parses a script a line at a time, stopping at the first line it cannot read, a
// line longer than kMaxLineBytes or the script's kMaxScriptBytes.
Script read_script(std::istream& in);

// The key a name stands for: Esc, Enter, ..., F1..F10, ^A..^Z, ^[, 0xHH or one printable
// ASCII character. nullopt for anything else.
std::optional<pc::Bytes> key_named(std::string_view name);

// The keys that type a UTF-8 text: ASCII and half-width katakana one byte each, a JIS X 0208
// character its Shift-JIS lead and trail byte. nullopt (with the reason) when a character
// has no Shift-JIS form or the text is not UTF-8.
std::optional<std::vector<pc::Bytes>> text_keys(const codes::ShiftJisText& text,
                                                std::string_view utf8, std::string& error);

}  // namespace replay
