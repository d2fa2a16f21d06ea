/*
 * Folds the program's own code and its ending into one status, a run-time error outranking a
 * message.
 */
#include "host/exit_status.h"

namespace host {

int exit_status(int code, const pc::Ending& ending) {
  if (code != 0) return code;
  if (ending.run_time_error != 0) return kExitRunFailure;
  if (ending.message == 1) return kExitUsageText;
  if (ending.message != 0) return kExitStartFailure;
  return 0;
}

}  // namespace host
