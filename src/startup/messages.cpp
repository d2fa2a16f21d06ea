#include "startup/messages.h"

namespace kdj {

const char kErrorBeep[] = "L64T142O4C<A";

namespace {

// The numbered messages as one block of NUL-terminated texts; show_message counts the
// terminators to find its entry. Entry 0 is never shown.
constexpr char kMessageTable[] =
    "KD ver 0.27a\r\n\0"                                                      // 0
    "Usage:\r\n\tKDJ (\\diectory\\)filename\r\n\r\n\t\tDCGA ver 0.27a\r\n\0"  // 1
    "Cannot read.(Not $FONTX ver2 type fonts).\r\n\0"                         // 2
    "Font size over (Only 24 x 24 or smaller).\r\n\0"                         // 3
    "Bad $fontx file format.\r\n\0"                                           // 4
    "Font driver not installed (USE Ank & KANJI 16dot font).\r\n\0"           // 5
    "Non supported JEGA mode.\r\n\0"                                          // 6
    "Non support display mode.\r\nIf DCGA then,Want to \"/vm=xx(xx=Video mode)\" "
    "option.\r\n\0"                     // 7
    "File($fontx) not found.\r\n\0"     // 8
    "Disk not ready.\r\n\0"             // 9
    "Path or File access error.\r\n\0"  // 10
    "Path not found.\r\n";              // 11

constexpr int16_t kMessageCount = 12;

}  // namespace

Bytes message_text(int16_t number) {
  // Numbers outside the table have no text (walking on would run past the table's end).
  if (number < 0 || number >= kMessageCount) return {};
  const char* at = kMessageTable;
  for (int16_t n = 0; n < number; ++n) {
    while (*at != '\0') ++at;
    ++at;
  }
  return Bytes(at);
}

void show_message(Program& p, int16_t number) {
  p.pc.ending.message = number;
  for (char c : message_text(number)) p.pc.dos.put_char(static_cast<uint8_t>(c));
}

void set_cursor_shape(Program& p, int16_t start_line, int16_t end_line) {
  p.pc.video.set_cursor_shape(static_cast<uint8_t>(start_line & 0xFF),
                              static_cast<uint8_t>(end_line & 0xFF));
}

int16_t file_attributes(Program& p, const Bytes& path) {
  // The DOS call sees the path up to its terminating NUL.
  const Bytes name = path.substr(0, path.find('\0'));
  uint8_t attribute = 0;
  if (p.pc.dos.find_first(name, 0x16, attribute) != 0) return -1;
  return attribute;
}

void error_beep(Program& p) {
  p.pc.speaker.play(kErrorBeep);
}

}  // namespace kdj
