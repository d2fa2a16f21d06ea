#include "startup/entry.h"

int main() {
  pc::Pc machine;
  return kdj::run_program(machine, "");
}
