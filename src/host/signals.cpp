#include "host/signals.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace host {

namespace {

// Set by the handler, read by the front-end; the one piece of process-wide state, as a
// signal handler cannot reach an object.
volatile std::sig_atomic_t g_signal = 0;

extern "C" void on_signal(int signal_number) {
  if (g_signal != 0) {
    // A second signal while the first waits to be acted on: end now.
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    return;
  }
  g_signal = signal_number;
}

}  // namespace

void install_signal_handlers() {
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
}

int pending_signal() {
  return g_signal;
}

void end_by_pending_signal() {
  if (const int s = g_signal) {
    std::signal(s, SIG_DFL);
    std::raise(s);
  }
}

}  // namespace host
