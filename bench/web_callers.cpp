// The web page's callers beside telnet callers of the same server, in one run: a key's echo
// through the WebSocket and through telnet (time from the key sent to the echo's first byte,
// keys taken in turns), then what 100 idle callers of each kind at the start prompt cost the
// server and their doors together (CPU, wake-ups, memory), as the idle bench measures it.
//
//   bench_web_callers [KEYS] [IDLE-CALLERS]      (300 and 100 by default)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "caller.h"
#include "node_process.h"
#include "pty_screen.h"
#include "server_process.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMeasureSeconds = 65;

// A browser's WebSocket as the page opens it: the handshake, then binary frames, masked as a
// client masks them.
struct WebSocketCaller {
  int fd = -1;
  std::string pending;  // frame bytes not decoded yet
  e2e::PtyScreen screen;
  size_t payload = 0;  // payload bytes received in all
};

bool read_some(int fd, std::string& into, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return false;
  char buffer[16384];
  const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  into.append(buffer, static_cast<size_t>(n));
  return true;
}

int connect_loopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(fd);
    return -1;
  }
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

bool ws_connect(WebSocketCaller& c, int port) {
  c.fd = connect_loopback(port);
  if (c.fd < 0) return false;
  e2e::pty_screen_reset(c.screen, 25, 80);
  const std::string request =
      "GET /ws HTTP/1.1\r\nHost: door\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
      "Sec-WebSocket-Protocol: binary\r\n\r\n";
  if (send(c.fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) return false;
  std::string answer;
  while (answer.find("\r\n\r\n") == std::string::npos)
    if (!read_some(c.fd, answer, 5000)) return false;
  if (answer.rfind("HTTP/1.1 101", 0) != 0) return false;
  c.pending = answer.substr(answer.find("\r\n\r\n") + 4);
  return true;
}

// The whole frames received so far, their payloads onto the screen.
void ws_decode(WebSocketCaller& c) {
  for (;;) {
    if (c.pending.size() < 2) return;
    const auto* b = reinterpret_cast<const uint8_t*>(c.pending.data());
    size_t len = b[1] & 0x7F, head = 2;
    if (len == 126) {
      if (c.pending.size() < 4) return;
      len = static_cast<size_t>(b[2]) << 8 | b[3];
      head = 4;
    } else if (len == 127) {
      if (c.pending.size() < 10) return;
      len = 0;
      for (int i = 2; i < 10; ++i) len = len << 8 | b[i];
      head = 10;
    }
    if (c.pending.size() < head + len) return;
    if ((b[0] & 0x0F) == 2) {
      e2e::pty_screen_feed(c.screen, c.pending.substr(head, len));
      c.payload += len;
    }
    c.pending.erase(0, head + len);
  }
}

bool ws_read(WebSocketCaller& c, int timeout_ms) {
  if (!read_some(c.fd, c.pending, timeout_ms)) return false;
  ws_decode(c);
  return true;
}

void ws_send(WebSocketCaller& c, const std::string& data) {
  std::string frame;
  frame += static_cast<char>(0x82);
  frame += static_cast<char>(0x80 | data.size());
  const char mask[4] = {0x11, 0x22, 0x33, 0x44};
  frame.append(mask, 4);
  for (size_t i = 0; i < data.size(); ++i) frame += static_cast<char>(data[i] ^ mask[i % 4]);
  (void)!send(c.fd, frame.data(), frame.size(), MSG_NOSIGNAL);
}

bool ws_wait_screen(WebSocketCaller& c, const std::string& text, int timeout_ms) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (e2e::pty_screen_text(c.screen).find(text) == std::string::npos) {
    if (Clock::now() >= end) return false;
    ws_read(c, 100);
  }
  return true;
}

// Reads until nothing has come for quiet_ms.
void ws_settle(WebSocketCaller& c, int quiet_ms) {
  while (ws_read(c, quiet_ms)) {}
}

struct Server {
  std::string dir;
  int telnet_port = 0, web_port = 0;
  pid_t pid = -1;
};

bool start(Server& s, int nodes) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "zidivozo-bench-web-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return false;
  s.dir = pattern;
  s.telnet_port = e2e::free_tcp_port();
  s.web_port = e2e::free_tcp_port();
  std::ofstream(s.dir + "/server.conf")
      << "[server]\nrlogin = \"127.0.0.1:" << e2e::free_tcp_port()
      << "\"\ntelnet = \"127.0.0.1:" << s.telnet_port << "\"\nweb = \"127.0.0.1:" << s.web_port
      << "\"\nnodes = " << nodes << "\nfolder = \"" << s.dir << "/doors\"\nlog = \"" << s.dir
      << "/server.log\"\nper_address = 10000\nhandshakes = 10000\n";
  std::fflush(stdout);  // the child's stdout is closed again, and must not say it twice
  s.pid = fork();
  if (s.pid == 0) {
    if (!freopen("/dev/null", "r", stdin) || !freopen("/dev/null", "w", stdout)) _exit(2);
    execl(ZIDIVOZO_BINARY, "zidivozo", "--serve", (s.dir + "/server.conf").c_str(), nullptr);
    _exit(127);
  }
  bench::ServerRun run;
  run.dir = s.dir;
  for (int i = 0; i < 500; ++i) {
    if (bench::server_log(run).find("listening") != std::string::npos) return true;
    usleep(10000);
  }
  return false;
}

std::vector<pid_t> doors_of(const Server& s, int nodes) {
  bench::ServerRun run;
  run.dir = s.dir;
  run.nodes = nodes;
  return bench::server_doors(run);
}

void stop(Server& s) {
  bench::ServerRun run;
  run.dir = s.dir;
  run.pid = s.pid;
  run.listener = -1;
  bench::server_stop(run);
}

// A caller named: the server's prompt answered, the door starting (its title takes a while).
bool telnet_name(e2e::Caller& c, int port, const std::string& name) {
  if (!e2e::caller_connect(c, port, 10000)) return false;
  e2e::caller_send(c, e2e::kTelnetClientAnswers);
  if (!e2e::caller_wait_screen(c, "Your name", 10000)) return false;
  e2e::caller_send(c, name + "\r\n");
  return true;
}

bool telnet_at_start(e2e::Caller& c) {
  return e2e::caller_wait_screen(c, "PRESS ANY KEY TO START", 120000);
}

bool web_name(WebSocketCaller& c, int port, const std::string& name) {
  if (!ws_connect(c, port) || !ws_wait_screen(c, "Your name", 10000)) return false;
  ws_send(c, name + "\r");
  return true;
}

bool web_at_start(WebSocketCaller& c) {
  return ws_wait_screen(c, "PRESS ANY KEY TO START", 120000);
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

// A row letter and a column number are echoed; an erase on a blank square wipes the echoes, and
// the door asks for a row again. Each key's output is let finish before the next key.
const char kKeys[] = {'A', '1', '*'};

int echo_bench(int keys) {
  Server s;
  if (!start(s, 2)) {
    std::printf("the server did not start\n");
    return 2;
  }
  e2e::Caller telnet;
  WebSocketCaller web;
  const bool telnet_in = telnet_name(telnet, s.telnet_port, "Tel");
  const bool web_in = telnet_in && web_name(web, s.web_port, "Web") && telnet_at_start(telnet) &&
                      web_at_start(web);
  if (!web_in) {
    std::printf("the %s caller did not come to the start prompt\n", telnet_in ? "web" : "telnet");
    std::printf("%s\n", bench::server_log(bench::ServerRun{s.dir}).c_str());
    stop(s);
    return 2;
  }
  e2e::caller_send(telnet, " ");
  ws_send(web, " ");
  if (!e2e::caller_wait_screen(telnet, "ENTER ROW LETTER", 10000) ||
      !ws_wait_screen(web, "ENTER ROW LETTER", 10000)) {
    std::printf("a caller did not come to the board\n");
    stop(s);
    return 2;
  }
  e2e::caller_settle(telnet, 200);
  ws_settle(web, 200);
  std::vector<double> telnet_ms, web_ms;
  int result = 0;
  for (int i = 0; i < keys && result == 0; ++i) {
    const char key = kKeys[i % 3];
    const size_t t0 = telnet.received.size();
    auto sent = Clock::now();
    e2e::caller_send(telnet, std::string(1, key));
    if (!e2e::caller_wait_bytes(telnet, t0 + 1, 5000)) result = 2;
    telnet_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    e2e::caller_settle(telnet, 30);

    const size_t w0 = web.payload;
    sent = Clock::now();
    ws_send(web, std::string(1, key));
    while (web.payload == w0 && result == 0)
      if (!ws_read(web, 5000)) result = 2;
    web_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    ws_settle(web, 30);
  }
  if (result) std::printf("an echo did not come\n");
  std::printf("key to echo, %zu keys each, taken in turns on one server:\n", telnet_ms.size());
  std::printf("  telnet:    p50 %.3f ms, p99 %.3f ms\n", percentile(telnet_ms, 0.5),
              percentile(telnet_ms, 0.99));
  std::printf("  WebSocket: p50 %.3f ms, p99 %.3f ms (p50 %.2f times telnet's)\n",
              percentile(web_ms, 0.5), percentile(web_ms, 0.99),
              percentile(web_ms, 0.5) / std::max(percentile(telnet_ms, 0.5), 1e-6));
  e2e::caller_hang_up(telnet);
  close(web.fd);
  stop(s);
  return result;
}

// CPU, wake-ups and memory of the server and its doors over the measuring stretch.
void measure(const char* what, int callers, const Server& s) {
  std::vector<pid_t> processes = doors_of(s, callers);
  const size_t doors = processes.size();
  processes.push_back(s.pid);
  std::vector<bench::TaskSample> before;
  for (pid_t p : processes) before.push_back(bench::task_sample(p));
  const auto start_time = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(kMeasureSeconds));
  const double wall = std::chrono::duration<double>(Clock::now() - start_time).count();
  int64_t cpu_ns = 0, wakeups = 0, memory_kb = 0, server_wakeups = 0, server_kb = 0;
  for (size_t i = 0; i < processes.size(); ++i) {
    const bench::TaskSample after = bench::task_sample(processes[i]);
    cpu_ns += after.cpu_ns - before[i].cpu_ns;
    wakeups += after.wakeups - before[i].wakeups;
    const int64_t kb = bench::task_memory_kb(processes[i]);
    memory_kb += kb;
    if (processes[i] == s.pid) {
      server_wakeups = after.wakeups - before[i].wakeups;
      server_kb = kb;
    }
  }
  std::printf(
      "%d idle %s callers, %zu doors and the server: %.4f%% of one core, %.2f wake-ups a second "
      "(the server's own: %.2f), %.1f MB held (the server's own: %.1f MB)\n",
      callers, what, doors, 100.0 * static_cast<double>(cpu_ns) / 1e9 / wall,
      static_cast<double>(wakeups) / wall, static_cast<double>(server_wakeups) / wall,
      static_cast<double>(memory_kb) / 1024, static_cast<double>(server_kb) / 1024);
}

int idle_bench(int callers) {
  int result = 0;
  {
    Server s;
    if (!start(s, callers)) return 2;
    std::vector<std::unique_ptr<e2e::Caller>> line(static_cast<size_t>(callers));
    // All called first, then each waited for: the doors start side by side.
    for (auto& c : line) {
      c = std::make_unique<e2e::Caller>();
      if (!telnet_name(*c, s.telnet_port, "Idle")) result = 2;
    }
    for (auto& c : line)
      if (result == 0 && !telnet_at_start(*c)) result = 2;
    if (result) std::printf("a telnet caller did not come to the start prompt\n");
    measure("telnet", callers, s);
    for (auto& c : line) e2e::caller_hang_up(*c);
    stop(s);
  }
  {
    Server s;
    if (!start(s, callers)) return 2;
    std::vector<std::unique_ptr<WebSocketCaller>> line(static_cast<size_t>(callers));
    for (auto& c : line) {
      c = std::make_unique<WebSocketCaller>();
      if (!web_name(*c, s.web_port, "Idle")) result = 2;
    }
    for (auto& c : line)
      if (result == 0 && !web_at_start(*c)) result = 2;
    if (result) std::printf("a web caller did not come to the start prompt\n");
    measure("web page", callers, s);
    for (auto& c : line) close(c->fd);
    stop(s);
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  const int keys = argc > 1 ? std::atoi(argv[1]) : 300;
  const int callers = argc > 2 ? std::atoi(argv[2]) : 100;
  bench::raise_descriptor_limit();
  const int echo = echo_bench(keys);
  const int idle = callers > 0 ? idle_bench(callers) : 0;
  return echo ? echo : idle;
}
