// Any bytes as what a browser sends the web page: the HTTP request, the WebSocket handshake and
// the frames after it, through the gate the server runs (libwebsockets on a connection adopted
// into it). Whatever comes, the gate answers or closes, never crashes, and gives the server only
// a caller's whole payload bytes.
//
// Input: the bytes, split at the first 0xFF 0x00 into what the connection starts with (taken
// with the adoption, as after a PROXY header) and what arrives on it afterwards.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "server/web_gate.h"

namespace {

const server::WebGateApi& api() {
  return *server::zidivozo_web_gate_api();
}

server::WebGate* gate() {
  static server::WebGate* g = [] {
    char folder[] = "/tmp/fuzz-web-gate-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    for (const char* name : {"index.html", "scores.html", "terminal.js", "xterm.js", "xterm.css",
                             "addon-canvas.js", "font.ttf"})
      std::ofstream(std::string(folder) + "/" + name) << "<p>" << name << "</p>\n";
    server::WebHooks hooks;
    hooks.request = [](const server::Address&, server::Address&, std::string_view) { return true; };
    hooks.ended = [](const server::Address&) {};
    hooks.origin = [](const server::Address&, std::string_view origin) {
      return origin.empty() || origin.size() % 2 == 0;  // some pages refused, some not
    };
    hooks.caller_in = [](server::WebCaller* c) { api().send(c, "Your name: "); };
    hooks.caller_bytes = [](server::WebCaller* c, std::string_view bytes) {
      api().send(c, bytes);
      if (bytes.find('q') != std::string_view::npos) api().close_caller(c);
    };
    hooks.caller_gone = [](server::WebCaller*) {};
    hooks.scores_json = [](std::string& json, std::string&) {
      json = "{\"rows\":[]}";
      return true;
    };
    std::string error;
    server::WebGate* opened = api().open(folder, hooks, error);
    if (!opened) std::abort();
    return opened;
  }();
  return g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find(std::string("\xff\x00", 2));
  const std::string first = split == std::string::npos ? "" : input.substr(0, split);
  const std::string rest = split == std::string::npos ? input : input.substr(split + 2);
  if (first.size() > 2048) return 0;

  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair) != 0) std::abort();
  (void)!write(pair[1], rest.data(), rest.size());
  shutdown(pair[1], SHUT_WR);
  server::WebGate* g = gate();
  api().adopt(g, pair[0], server::Address{}, server::Address{}, first);
  std::vector<pollfd> fds;
  char sink[65536];
  for (int turn = 0; turn < 64 && api().connections(g) > 0; ++turn) {
    fds.clear();
    api().poll_fds(g, fds);
    poll(fds.data(), fds.size(), 0);
    api().service(g);
    while (read(pair[1], sink, sizeof sink) > 0) {}
  }
  // What is still open is closed as a browser going away closes it.
  close(pair[1]);
  for (int turn = 0; turn < 64 && api().connections(g) > 0; ++turn) {
    fds.clear();
    api().poll_fds(g, fds);
    poll(fds.data(), fds.size(), 10);
    api().service(g);
  }
  return 0;
}
