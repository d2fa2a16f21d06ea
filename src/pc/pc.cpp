#include "pc/pc.h"

namespace pc {

Pc::Pc(PcConfig config)
    : video(config.video, trace),
      mouse(config.mouse),
      ime(config.ime, config.ime_mode, trace),
      dos(config.dos, trace, ime, names),
      runtime(dos),
      speaker(trace),
      fonts(config.fonts, "kdj") {
  keyboard.on_read = [this] { dos.recheck_files(); };
}

}  // namespace pc
