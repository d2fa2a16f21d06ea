#include "stub_program.h"

#include "support/screen.h"

namespace kdjtest {

std::vector<pc::Bytes> Stub::keys() const {
  std::vector<pc::Bytes> out;
  for (const auto& r : reads) {
    if (!r.key.empty()) out.push_back(r.key);
  }
  return out;
}

replay::Program Stub::program() {
  return [this](pc::Pc& machine, const pc::Bytes& line) { return run(machine, line); };
}

int Stub::run(pc::Pc& machine, const pc::Bytes& line) {
  command_line = line;
  entry_mode = machine.video.get_mode();
  mouse_reset = machine.mouse.reset();
  ime_present = machine.ime.present();
  ime_mode = machine.ime.mode();
  if (read_font) {
    uint16_t status = 0;
    if (pc::FontReader* reader = machine.fonts.query(pc::GlyphKind::single_byte, 8, 16, status)) {
      font_glyph.assign(16, '\0');
      reader->read('A', reinterpret_cast<uint8_t*>(font_glyph.data()));
    }
  }
  for (unsigned char c : line) machine.dos.put_char(c);
  machine.video.set_mode(0x74);

  auto write_to = [&](const pc::Bytes& path, const std::string& text, bool create) {
    uint16_t handle = 0;
    int error = create ? machine.dos.create(path, handle)
                       : machine.dos.open(path, pc::Access::read_write, handle);
    if (create) create_error = error;
    if (error == 0)
      machine.dos.write(handle, reinterpret_cast<const uint8_t*>(text.data()),
                        static_cast<uint32_t>(text.size()));
    return handle;
  };

  bool waiting = false, catch_power_off = false;
  int row = 0;
  for (;;) {
    StubRead r;
    r.waiting = waiting;
    r.shift_before = machine.keyboard.shift_flags();
    try {
      r.key = waiting ? machine.keyboard.read_waiting() : machine.keyboard.read();
    } catch (const pc::PowerOff&) {
      if (!catch_power_off) throw;
      return 0;
    }
    waiting = false;
    r.shift = machine.keyboard.shift_flags();
    r.ticks = machine.timer.ticks();
    machine.mouse.motion(r.dx, r.dy);
    r.buttons = machine.mouse.buttons();
    reads.push_back(r);
    if (r.key.empty()) continue;

    for (size_t i = 0; i < r.key.size(); ++i) {
      machine.video.memory[screen_offset(static_cast<int>(i), row)] =
          static_cast<uint8_t>(r.key[i]);
    }
    machine.video.memory[screen_offset(8, row)] = r.shift;
    ++row;

    if (r.key == "q") return 0;
    if (r.key == "x") return 7;
    if (r.key == "w") waiting = true;
    if (r.key == "6") machine.video.set_mode(0x06);
    if (r.key == "b") machine.speaker.play("L64T142O4C<A");
    if (r.key == "f") write_to(file_path, "abc", true);
    if (r.key == "o") {
      for (char ch : std::string("out")) machine.dos.put_char(static_cast<uint8_t>(ch));
    }
    if (r.key == "c") {
      uint16_t handle = write_to("cons:", "con", false);
      machine.dos.close(handle);
    }
    if (r.key == "t") {
      machine.trace.line("exit 0");
      return 0;
    }
    if (r.key == "!") catch_power_off = true;
  }
}

}  // namespace kdjtest
