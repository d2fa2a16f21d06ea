// The emulated PC: one object owning every device the system talks to.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pc/dos.h"
#include "pc/font_driver.h"
#include "pc/host_names.h"
#include "pc/input_method.h"
#include "pc/keyboard.h"
#include "pc/mouse.h"
#include "pc/runtime.h"
#include "pc/speaker.h"
#include "pc/timer.h"
#include "pc/trace.h"
#include "pc/video.h"

namespace pc {

struct PcConfig {
  VideoConfig video;
  bool mouse = true;
  bool ime = true;
  uint8_t ime_mode = 0x00;
  DosConfig dos;
  std::string fonts;  // KDJ_FONTS; empty: the installed fonts
};

// Thrown by a host to end the program at once, as a power-off would.
struct PowerOff {};

// How the program ended, for the host's exit status: the program's own exit code is 0
// whichever way it ends, so it notes here the numbered message it showed and the run-time
// error it ended on.
struct Ending {
  int message = 0;         // the last numbered message shown (1 to 11); 0: none
  int run_time_error = 0;  // the run-time error that ended the program; 0: none
};

class Pc {
 public:
  explicit Pc(PcConfig config = {});
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  Trace trace;      // declared first: the devices keep a reference
  HostNames names;  // the host's file names in Shift-JIS, for the command line and DOS
  Video video;
  Keyboard keyboard;
  Timer timer;
  Mouse mouse;
  InputMethod ime;
  Dos dos;
  Runtime runtime;
  Speaker speaker;
  FontDriver fonts;
  Ending ending;
  // The program's screen, in English, for a front-end to name ("character table", "dot
  // editor", "code map"); empty before the first.
  std::string_view screen;
};

}  // namespace pc
