#include "startup/error_trap.h"

#include <string>

#include "program/sjis_literal.h"
#include "startup/display_mode.h"
#include "startup/messages.h"

namespace kdj {

namespace {

constexpr const char* kWriteRefused = u8"書き込みができません."_sjis;
constexpr const char* kErrorLineTail = u8"番のエラーが発生しました.作者に連絡ください."_sjis;
constexpr const char* kContactLine =
    u8"連絡先: 付属の文書に記した作者の宛先まで, エラー番号を添えてお知らせください."_sjis;

void console_line(Program& p, uint16_t console, const Bytes& text) {
  if (console == 0) return;
  const Bytes line = text + "\r\n";
  p.pc.dos.write(console, reinterpret_cast<const uint8_t*>(line.data()),
                 static_cast<uint32_t>(line.size()));
}

// An ending on an error: a new file the program has not closed complete is abandoned, and
// what is at its name stays.
[[noreturn]] void end_program(Program& p) {
  p.pc.dos.abandon_all();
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

}  // namespace kdj
