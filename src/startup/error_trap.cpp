#include "startup/error_trap.h"

#include <string>

#include "startup/display_mode.h"
#include "startup/messages.h"

namespace kdj {

namespace {

// 書き込みができません.
constexpr char kWriteRefused[] =
    "\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xAA\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1.";
// 番のエラーが発生しました.作者に連絡ください.
constexpr char kErrorLineTail[] =
    "\x94\xD4\x82\xCC\x83G\x83\x89\x81[\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD."
    "\x8D\xEC\x8E\xD2\x82\xC9\x98"
    "A\x97\x8D\x82\xAD\x82\xBE\x82\xB3\x82\xA2.";
// 連絡先: 付属の文書に記した作者の宛先まで, エラー番号を添えてお知らせください.
constexpr char kContactLine[] =
    "\x98"
    "A\x97\x8D\x90\xE6: \x95t\x91\xAE\x82\xCC\x95\xB6\x8F\x91\x82\xC9\x8BL\x82\xB5\x82\xBD\x8D\xEC"
    "\x8E\xD2\x82\xCC\x88\xB6\x90\xE6\x82\xDC\x82\xC5, \x83G\x83\x89\x81[\x94\xD4\x8D\x86\x82\xF0"
    "\x93Y\x82\xA6\x82\xC4\x82\xA8\x92m\x82\xE7\x82\xB9\x82\xAD\x82\xBE\x82\xB3\x82\xA2.";

void console_line(Program& p, uint16_t console, const Bytes& text) {
  if (console == 0) return;
  const Bytes line = text + "\r\n";
  p.pc.dos.write(console, reinterpret_cast<const uint8_t*>(line.data()),
                 static_cast<uint32_t>(line.size()));
}

[[noreturn]] void end_program(Program& p) {
  p.pc.dos.close_all();
  p.font.handle = 0;
  throw ProgramEnd{};
}

}  // namespace

void install_error_trap(Program& p) {
  p.pc.runtime.error_handler = [&p](int code) { error_trap(p, code); };
}

void error_trap(Program& p, int code) {
  // Every error the trap takes ends the program: at once, or through the writer it resumes.
  p.pc.ending.run_time_error = code;
  if (p.last_error == 0) error_beep(p);
  if (get_video_mode(p) != p.display.entry_mode) set_video_mode(p, p.display.entry_mode, 0);
  uint16_t console = 0;
  if (p.pc.dos.open("cons:", pc::Access::read_write, console) != 0) console = 0;
  switch (code) {
    case pc::kFileNotFound:
    case pc::kBadFileName:
      show_message(p, 8);
      break;
    case pc::kPermissionDenied:
      if (p.last_error == 0) console_line(p, console, kWriteRefused);
      break;
    case pc::kDiskNotReady:
      show_message(p, 9);
      break;
    case pc::kPathFileAccessError:
      show_message(p, 10);
      break;
    case pc::kPathNotFound:
      show_message(p, 11);
      break;
    default:
      console_line(p, console, " " + std::to_string(code) + kErrorLineTail);
      console_line(p, console, kContactLine);
      set_cursor_shape(p, 6, 7);
      end_program(p);
  }
  if (console != 0) p.pc.dos.close(console);
  p.last_error = static_cast<int16_t>(code);
  if (code != pc::kPermissionDenied) end_program(p);
}

void end_after_refused_write(Program& p) {
  p.pc.dos.close_all();
  p.font.handle = 0;
  set_cursor_shape(p, 6, 7);
  throw ProgramEnd{};
}

void write_font_bytes(Program& p, uint32_t offset, const Bytes& data) {
  p.last_error = 0;
  // Writes stay inside the file as loaded: its length never changes.
  const uint32_t length = p.font.file_length;
  if (offset < length && !data.empty()) {
    const uint32_t room = length - offset;
    const Bytes part = data.size() > room ? data.substr(0, room) : data;
    p.pc.runtime.write_at(p.font.handle, offset, part);
  }
  if (p.last_error != 0) end_after_refused_write(p);
}

Bytes read_font_bytes(Program& p, uint32_t offset, uint32_t n) {
  return p.pc.runtime.read_at(p.font.handle, offset, n);
}

}  // namespace kdj
