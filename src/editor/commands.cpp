// Placeholder bodies until this file's owner lands the real ones.
#include "editor/commands.h"

namespace kdj {

CommandResult run_command(Program&, const Bytes&) {
  return CommandResult::stay;
}
void write_back_glyph(Program&) {}

}  // namespace kdj
