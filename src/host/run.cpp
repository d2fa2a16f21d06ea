#include "host/run.h"

#include <exception>

namespace host {

std::optional<int> run_reporting_failure(pc::Pc& machine, std::string_view front_end,
                                         const std::function<int()>& program,
                                         const Console& console) {
  try {
    return program();
  } catch (const std::exception& e) {
    machine.dos.abandon_all();  // nothing the program had not finished is put in place
    console(std::string(front_end) + ": the program failed: " + e.what() + "\n");
    return std::nullopt;
  }
}

}  // namespace host
