#include "host/process/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "host/console/terminal.h"
#include "host/process/last_resort.h"
#include "host/report/run_log.h"
#include "host/report/stderr_report.h"
#include "host/wire/descriptor_modes.h"
#include "host/wire/socket_open.h"

namespace host {
namespace {

volatile sig_atomic_t break_count = 0;  // SIGTERM, SIGINT and SIGHUP since install
volatile sig_atomic_t break_taken = 0;  // how many of those the door has been handed
volatile sig_atomic_t end_now_taken = 0;
volatile sig_atomic_t resize_flag = 0;
volatile sig_atomic_t continue_flag = 0;
volatile sig_atomic_t hangup_flag = 0;
volatile sig_atomic_t hangup_drops_carrier = 0;
volatile sig_atomic_t break_signal = 0;    // the first of them
volatile sig_atomic_t end_now_signal = 0;  // the second
volatile sig_atomic_t child_running = 0;
int wake_pipe[2] = {-1, -1};

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction crash_previous[sizeof kCrashSignals / sizeof kCrashSignals[0]];

void wake() {
  char b = 0;
  ssize_t r = write(wake_pipe[1], &b, 1);  // a full pipe already wakes the poll
  (void)r;
}

// Should the door not have ended this long after the second break, it never will by itself.
constexpr unsigned kLastResortSeconds = 2;

void on_break(int sig, siginfo_t* info, void*) {
  // While another program runs in the foreground, the keyboard's Ctrl-C is its own; a SIGINT
  // somebody sends the door still ends the run.
  const bool from_terminal = info != nullptr && info->si_code == SI_KERNEL;
  if (sig == SIGINT && child_running && from_terminal) return;
  // The door answers a break by ending the run. A second one asks for the end now: the door still
  // closes (its busy lock goes, the drop file is written back, the terminal is given back) but
  // waits for nothing on the way. Only a door that cannot get there is ended from here.
  if (break_count == 0) break_signal = sig;
  if (break_count == 1) {
    end_now_signal = sig;
    alarm(kLastResortSeconds);
  }
  if (break_count < 2) break_count = break_count + 1;
  wake();
}

// The door could not close the run itself: what must not be left behind is undone from here.
void on_last_resort(int) {
  last_resort_carry_out();
  descriptors_give_back_all();
  terminal_leave();
  const char* why = end_now_signal == SIGHUP
                        ? "ended at once by a second signal (SIGHUP) while the run was stuck"
                    : end_now_signal == SIGINT
                        ? "ended at once by a second signal (SIGINT) while the run was stuck"
                        : "ended at once by a second signal (SIGTERM) while the run was stuck";
  run_log_end_from_handler(why, 1);
  report_to_stderr(why);
  _exit(1);
}

// With no wire behind the run, a hang-up of the sysop's terminal ends the run the way a break
// does, so that the busy lock goes and the door closes; a later one, as a second break, ends it
// now. With a stdio wire it is the caller hanging up, which the door sees as its carrier dropping.
void on_hangup(int sig) {
  hangup_flag = 1;
  if (hangup_drops_carrier) {
    wake();
    return;
  }
  on_break(sig, nullptr, nullptr);
}

// A program the door runs ended: its wait wakes.
void on_child(int) {
  wake();
}

void on_resize(int) {
  resize_flag = 1;
  wake();
}

void on_stop(int) {
  terminal_leave();
  raise(SIGSTOP);
}

void on_continue(int) {
  continue_flag = 1;
  wake();
}

void on_crash(int sig, siginfo_t* info, void*) {
  descriptors_give_back_all();
  terminal_leave();
  for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i) {
    if (kCrashSignals[i] == sig) sigaction(sig, &crash_previous[i], nullptr);
  }
  // A fault happens again when the handler returns, now reaching the previous handler; a
  // signal sent by someone else must be raised anew.
  if (info == nullptr || info->si_code <= 0) raise(sig);
}

void set_handler(int sig, void (*fn)(int)) {
  struct sigaction sa {};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(sig, &sa, nullptr);
}

void set_handler(int sig, void (*fn)(int, siginfo_t*, void*)) {
  struct sigaction sa {};
  sa.sa_sigaction = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART | SA_SIGINFO;
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void signals_install() {
  // A crash from a stack overflow still gets its handler run, on a stack of its own.
  static char crash_stack[64 * 1024];
  stack_t ss{};
  ss.ss_sp = crash_stack;
  ss.ss_size = sizeof crash_stack;
  sigaltstack(&ss, nullptr);
  if (wake_pipe[0] < 0) {
    if (pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) wake_pipe[0] = wake_pipe[1] = -1;
  }
  // A wire waiting for its connection or its caller gives up on a break.
  socket_wait_break_set({wake_pipe[0], signals_break_pending, signals_drain});
  set_handler(SIGTERM, on_break);
  set_handler(SIGINT, on_break);
  set_handler(SIGHUP, on_hangup);
  set_handler(SIGALRM, on_last_resort);
  set_handler(SIGWINCH, on_resize);
  set_handler(SIGCHLD, on_child);
  set_handler(SIGTSTP, on_stop);
  set_handler(SIGCONT, on_continue);
  set_handler(SIGPIPE, SIG_IGN);  // a closed wire or terminal is seen as a failed write
  // A file grown past the size limit is a failed write, as on a full disk.
  set_handler(SIGXFSZ, SIG_IGN);
  for (size_t i = 0; i < sizeof kCrashSignals / sizeof kCrashSignals[0]; ++i) {
    struct sigaction sa {};
    sa.sa_sigaction = on_crash;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigaction(kCrashSignals[i], &sa, &crash_previous[i]);
  }
}

int signals_wake_fd() {
  return wake_pipe[0];
}

void signals_drain() {
  char buf[64];
  while (wake_pipe[0] >= 0 && read(wake_pipe[0], buf, sizeof buf) > 0) {}
}

bool signals_take_break() {
  if (break_taken == break_count) return false;
  break_taken = break_count;
  return true;
}

bool signals_take_end_now() {
  if (break_count < 2 || end_now_taken) return false;
  end_now_taken = 1;
  return true;
}

bool signals_take_resize() {
  if (!resize_flag) return false;
  resize_flag = 0;
  return true;
}

bool signals_take_continue() {
  if (!continue_flag) return false;
  continue_flag = 0;
  return true;
}

bool signals_hangup_seen() {
  return hangup_flag != 0;
}

void signals_hangup_drops_carrier() {
  hangup_drops_carrier = 1;
}

void signals_hangup_ends_run() {
  if (!hangup_drops_carrier) return;
  hangup_drops_carrier = 0;
  if (hangup_flag) on_break(SIGHUP, nullptr, nullptr);
}

bool signals_break_pending() {
  return break_taken != break_count;
}

bool signals_run_ending() {
  return break_count > 0;
}

const char* signals_break_text() {
  if (break_count >= 2) {
    switch (end_now_signal) {
      case SIGTERM:
        return "ended at once by a second signal (SIGTERM)";
      case SIGINT:
        return "ended at once by a second signal (SIGINT)";
      case SIGHUP:
        return "ended at once by a second signal (SIGHUP)";
      default:
        break;
    }
  }
  switch (break_signal) {
    case SIGTERM:
      return "ended by SIGTERM";
    case SIGINT:
      return "ended by SIGINT";
    case SIGHUP:
      return "the sysop's terminal hung up (SIGHUP)";
    default:
      return nullptr;
  }
}

bool signals_pending() {
  return break_taken != break_count || (break_count >= 2 && !end_now_taken) || resize_flag ||
         continue_flag;
}

void signals_child_started() {
  child_running = 1;
  set_handler(SIGQUIT, SIG_IGN);
  set_handler(SIGTSTP, SIG_IGN);
}

void signals_child_ended() {
  set_handler(SIGQUIT, SIG_DFL);
  set_handler(SIGTSTP, on_stop);
  child_running = 0;
}

}  // namespace host
