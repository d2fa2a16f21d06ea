// The signals a front-end answers.
#pragma once

namespace host {

// SIGINT, SIGTERM and SIGHUP ask the program to end: the signal is kept for the front-end to
// act on at its next chance (pending_signal); a second one ends the process at once. SIGXFSZ
// is ignored, so that a write past the file size limit fails (EFBIG) as on a full disk,
// instead of ending the process in the middle of a file.
void install_signal_handlers();
// The signal that asked the program to end, or 0.
int pending_signal();
// Ends the process by the pending signal, as the signal itself would have; returns when none
// is pending.
void end_by_pending_signal();

}  // namespace host
