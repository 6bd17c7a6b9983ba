#include "server/server_loop.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <vector>

#include "host/report/run_log.h"
#include "server/admission.h"
#include "server/folder_safety.h"
#include "server/handshakes.h"
#include "server/listeners.h"
#include "server/node_table.h"
#include "server/server_state.h"
#include "server/web_callers.h"

namespace server {

namespace {

using std::chrono::milliseconds;

// A door has the time its own end takes to end after the server's SIGTERM (its waits on the
// line give up after 10 s; a second SIGTERM ends it at once) before it is killed.
constexpr milliseconds kDoorSecondSignal{12000};
constexpr milliseconds kDoorKill{20000};
// The faults of a file that a reload names in the log, a line each.
constexpr int kReloadFaultsShown = 20;

void start_end(Server& s, const char* signal_name) {
  ++s.end_signals;
  if (s.ending) {
    signal_doors(s, SIGTERM);  // a second signal: the doors end at once
    return;
  }
  s.ending = true;
  s.end_started = Clock::now();
  const int doors = doors_running(s);
  say(std::string("ending on ") + signal_name + ": " + std::to_string(doors) +
      (doors == 1 ? " door to end" : " doors to end"));
  listeners_close(s.listeners);
  for (auto& c : s.connections)
    if (!done(*c)) drop(s, *c);
  signal_doors(s, SIGTERM);
}

// A file with any fault, or one that says nothing (emptied by mistake, or cut short), changes
// nothing: the running configuration stays, and each fault has a line of its own.
void reread(Server& s) {
  ServerConfig fresh;
  std::string error;
  if (!server_config_read(s.config.path, fresh, error)) {
    std::istringstream faults(error);
    int shown = 0;
    for (std::string fault; std::getline(faults, fault);) {
      if (++shown > kReloadFaultsShown) continue;
      say("the configuration was not read again: " + fault);
    }
    if (shown > kReloadFaultsShown)
      say("the configuration was not read again: and " +
          std::to_string(shown - kReloadFaultsShown) + " faults more");
    return;
  }
  if (!fresh.server_table && fresh.boards.empty()) {
    say("the configuration was not read again: " + s.config.path +
        " has no [server] table and no board; the running one is kept");
    return;
  }
  // New callers meet the new boards and limits; the listeners, the nodes and their folder stay.
  static_cast<ServerRules&>(s.config) = std::move(static_cast<ServerRules&>(fresh));
  say("the configuration was read again: " + std::to_string(s.config.boards.size()) + " boards");
}

void signals_came(Server& s) {
  signalfd_siginfo info;
  while (read(s.signal_fd, &info, sizeof info) == sizeof info) {
    switch (info.ssi_signo) {
      case SIGCHLD:
        break;
      case SIGHUP:
        if (!s.ending) reread(s);
        break;
      case SIGTERM:
        start_end(s, "SIGTERM");
        break;
      case SIGINT:
        start_end(s, "SIGINT");
        break;
    }
  }
  children_ended(s);
}

bool start(Server& s, std::string& error) {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    error = std::string("cannot find the door's own binary: ") + strerror(errno);
    return false;
  }
  s.binary.assign(self, static_cast<size_t>(n));
  if (mkdir(s.config.folder.c_str(), 0750) != 0 && errno != EEXIST) {
    error = "cannot make the folder " + s.config.folder + ": " + strerror(errno);
    return false;
  }
  if (!server_folder_safe(s.config, error)) return false;
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGCHLD, SIGHUP, SIGTERM, SIGINT}) sigaddset(&set, sig);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  signal(SIGPIPE, SIG_IGN);
  s.signal_fd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
  if (s.signal_fd < 0) {
    error = std::string("cannot take signals: ") + strerror(errno);
    return false;
  }
  if (!listeners_open(s.config, s.listeners, error)) return false;
  std::string where;
  for (const Listener& l : s.listeners.open) {
    if (l.kind->web_gate && !web_callers_open(s, *l.kind, error)) return false;
    where += (where.empty() ? "listening " : ", ") + std::string(l.kind->listening) + " on " +
             listen_text(l.fd);
  }
  s.nodes.assign(static_cast<size_t>(s.config.nodes), Node{});
  adopt_running_doors(s);
  if (s.listeners.activated) where += " (passed by the service manager)";
  for (const std::string& unheard : s.listeners.not_passed)
    say("the configuration's " + unheard +
        " is not listened on: the service manager passed no socket for it");
  say(where + ", " + std::to_string(s.config.nodes) + " nodes in " + s.config.folder);
  return true;
}

// The poll's time-out: the nearest deadline of a handshake, a refusal or the doors' end.
int wait_ms(const Server& s) {
  Clock::time_point next = Clock::time_point::max();
  for (const auto& c : s.connections) next = std::min(next, c->deadline);
  if (s.ending) {
    const auto second = s.end_started + kDoorSecondSignal, kill_at = s.end_started + kDoorKill;
    next = std::min(next, Clock::now() < second ? second : kill_at);
  }
  const int web = web_wait_ms(s.web);
  if (next == Clock::time_point::max()) return web;
  const auto left = std::chrono::duration_cast<milliseconds>(next - Clock::now()).count();
  const int ours = left <= 0 ? 0 : static_cast<int>(std::min<long long>(left + 1, 1 << 30));
  return web < 0 ? ours : std::min(ours, web);
}

void ending_due(Server& s) {
  const auto now = Clock::now();
  if (s.end_signals < 2 && now >= s.end_started + kDoorSecondSignal) {
    s.end_signals = 2;
    say("doors still running after their time: a second SIGTERM");
    signal_doors(s, SIGTERM);
  }
  if (now >= s.end_started + kDoorKill) {
    say("doors still running: killed");
    signal_doors(s, SIGKILL);
    s.end_started = now;  // the next look after the kills
  }
}

void run(Server& s) {
  std::vector<pollfd> fds;
  std::vector<Connection*> polled;
  std::vector<Node*> adopted;
  std::vector<Bridge*> bridged;
  while (!s.ending || doors_running(s) > 0) {
    fds.clear();
    polled.clear();
    adopted.clear();
    bridged.clear();
    fds.push_back({s.signal_fd, POLLIN, 0});
    const size_t first_listener = fds.size();
    for (const Listener& l : s.listeners.open)
      fds.push_back({handshake_room(s, *l.kind) ? l.fd : -1, POLLIN, 0});
    const size_t first_connection = fds.size();
    for (auto& c : s.connections) {
      fds.push_back({c->stage == Stage::refusing ? -1 : c->fd, POLLIN, 0});
      polled.push_back(c.get());
    }
    const size_t first_adopted = fds.size();
    for (Node& n : s.nodes) {
      if (n.pidfd < 0) continue;
      fds.push_back({n.pidfd, POLLIN, 0});
      adopted.push_back(&n);
    }
    const size_t first_web = fds.size();
    web_poll_fds(s, fds, bridged);
    if (poll(fds.data(), fds.size(), wait_ms(s)) < 0 && errno != EINTR) break;

    if (fds[0].revents) signals_came(s);
    // A signal to end has closed the listeners: what waits on them is no longer taken.
    for (size_t k = 0; k < s.listeners.open.size(); ++k)
      if (fds[first_listener + k].revents) accept_on(s, s.listeners.open[k]);
    const auto now = Clock::now();
    for (size_t k = 0; k < polled.size(); ++k) {
      Connection& c = *polled[k];
      if (done(c)) continue;
      if (fds[first_connection + k].revents) connection_readable(s, c);
      if (!done(c) && now >= c.deadline) connection_due(s, c);
    }
    for (size_t k = 0; k < adopted.size(); ++k)
      if (fds[first_adopted + k].revents && adopted[k]->caller.pid != 0)
        node_freed(s, *adopted[k], "its door from before this server's start ended");
    web_ready(s, fds.data() + first_web, bridged);
    std::erase_if(s.connections, [](const auto& c) { return done(*c); });
    if (s.ending) ending_due(s);
  }
}

}  // namespace

int server_run(const ServerConfig& config) {
  Server s;
  s.config = config;
  say_on_stderr(config.log.empty());
  std::string error;
  if (!start(s, error)) {
    host::run_log_write(("cannot start: " + error).c_str());
    std::fprintf(stderr, "zidivozo: %s\n", error.c_str());
    return 1;
  }
  run(s);
  web_callers_close(s.web);
  say("ended");
  return 0;
}

}  // namespace server
