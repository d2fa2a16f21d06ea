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

std::string kept_write_note(const pc::Pc& machine, std::string_view front_end) {
  const std::string& kept = machine.dos.kept_file();
  if (kept.empty()) return "";
  const std::string file = kept.substr(0, kept.rfind(pc::Dos::kKeptSuffix));
  return std::string(front_end) + ": " + file +
         ": changed by another program; the refused write is kept in " + kept + "\n";
}

}  // namespace host
