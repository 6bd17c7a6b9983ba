// The web gate's module: libwebsockets on the connections the server adopts into it.
#include <libwebsockets.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "server/web_gate.h"

namespace server {

namespace {

// While connections are in their HTTP part, lws's own time-outs (a request's headers, a
// keep-alive connection's idleness) are looked at this often; game callers need no such wake.
constexpr int kHttpTimerMs = 1000;
constexpr int kHeaderSeconds = 5;
constexpr int kKeepAliveSeconds = 5;
// What one writable turn sends to a caller.
constexpr size_t kFrameMost = 16384;

struct Page {
  const char* path;  // as requested
  const char* file;  // in the files' folder
  const char* mime;
};

const Page kPages[] = {
    {"/", "index.html", "text/html; charset=utf-8"},
    {"/scores", "scores.html", "text/html; charset=utf-8"},
    {"/terminal.js", "terminal.js", "text/javascript"},
    {"/xterm.js", "xterm.js", "text/javascript"},
    {"/xterm.css", "xterm.css", "text/css"},
    {"/addon-canvas.js", "addon-canvas.js", "text/javascript"},
    {"/font.ttf", "font.ttf", "font/ttf"},
};

}  // namespace

struct WebCaller {
  WebGate* gate = nullptr;
  lws* wsi = nullptr;
  int fd = -1;
  Address tcp{};           // who connected
  Address peer{};          // whom the connection counts against
  bool websocket = false;  // a caller on /ws, the server's
  bool want_write = false;
  bool closing = false;
  bool held = false;  // not read while the server takes no more
  std::string out;    // a caller's bytes not sent yet
  std::string body;   // an HTTP answer's body not written yet
};

struct WebGate {
  lws_context* context = nullptr;
  lws_vhost* vhost = nullptr;
  WebHooks hooks;
  std::map<std::string, std::string> files;         // by request path
  std::map<int, std::unique_ptr<WebCaller>> links;  // by descriptor
};

namespace {

bool read_whole(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the web page's file " + path + ": " + std::strerror(errno);
    return false;
  }
  std::stringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

std::string header(lws* wsi, lws_token_indexes token) {
  const int n = lws_hdr_total_length(wsi, token);
  if (n <= 0 || n > 4096) return "";
  std::string value(static_cast<size_t>(n) + 1, '\0');
  if (lws_hdr_copy(wsi, value.data(), n + 1, token) < 0) return "";
  value.resize(static_cast<size_t>(n));
  return value;
}

// The server decides whom a request is from (a listed proxy's X-Forwarded-For), and whether
// that address may have one more connection.
bool request_from(WebCaller& c, lws* wsi) {
  return c.gate->hooks.request(c.tcp, c.peer, header(wsi, WSI_TOKEN_X_FORWARDED_FOR));
}

void want_write(WebCaller& c) {
  c.want_write = true;
  lws_callback_on_writable(c.wsi);
}

// Headers, then the body on the next writable turn.
int answer(WebCaller& c, unsigned status, const char* mime, std::string body) {
  unsigned char buffer[LWS_PRE + 1024];
  unsigned char *start = buffer + LWS_PRE, *p = start, *end = buffer + sizeof buffer - 1;
  if (lws_add_http_common_headers(c.wsi, status, mime, body.size(), &p, end) ||
      lws_add_http_header_by_token(c.wsi, WSI_TOKEN_HTTP_CACHE_CONTROL,
                                   reinterpret_cast<const unsigned char*>("no-cache"), 8, &p,
                                   end) ||
      lws_finalize_write_http_header(c.wsi, start, &p, end))
    return 1;
  c.body = std::move(body);
  if (c.body.empty()) return lws_http_transaction_completed(c.wsi) ? -1 : 0;
  want_write(c);
  return 0;
}

int http_request(WebCaller& c, const char* uri) {
  WebGate& g = *c.gate;
  if (!request_from(c, c.wsi)) return -1;
  const std::string path(uri ? uri : "");
  if (path == "/scores.json") {
    std::string json, why;
    if (!g.hooks.scores_json(json, why))
      return answer(c, HTTP_STATUS_SERVICE_UNAVAILABLE, "text/plain; charset=utf-8", why + "\n");
    return answer(c, HTTP_STATUS_OK, "application/json", json);
  }
  const auto it = g.files.find(path);
  if (it == g.files.end())
    return answer(c, HTTP_STATUS_NOT_FOUND, "text/plain; charset=utf-8", "Not found.\n");
  const char* mime = "application/octet-stream";
  for (const Page& page : kPages)
    if (path == page.path) mime = page.mime;
  return answer(c, HTTP_STATUS_OK, mime, it->second);
}

int http_writable(WebCaller& c) {
  c.want_write = false;
  if (c.body.empty()) return 0;
  std::string body = std::move(c.body);
  c.body.clear();
  body.insert(0, LWS_PRE, '\0');
  auto* data = reinterpret_cast<unsigned char*>(body.data()) + LWS_PRE;
  // What the socket does not take now lws keeps and sends as it can.
  if (lws_write(c.wsi, data, body.size() - LWS_PRE, LWS_WRITE_HTTP_FINAL) < 0) return -1;
  return lws_http_transaction_completed(c.wsi) ? -1 : 0;
}

int caller_writable(WebCaller& c) {
  c.want_write = false;
  if (!c.out.empty()) {
    const size_t n = std::min(c.out.size(), kFrameMost);
    std::string frame(LWS_PRE, '\0');
    frame.append(c.out, 0, n);
    auto* data = reinterpret_cast<unsigned char*>(frame.data()) + LWS_PRE;
    if (lws_write(c.wsi, data, n, LWS_WRITE_BINARY) < static_cast<int>(n)) return -1;
    c.out.erase(0, n);
  }
  if (!c.out.empty()) {
    want_write(c);
    return 0;
  }
  if (c.closing) {
    lws_close_reason(c.wsi, LWS_CLOSE_STATUS_NORMAL, nullptr, 0);
    return -1;
  }
  return 0;
}

// A connection adopted with bytes read already is served before its adoption returns: its link
// is then found by its descriptor.
WebCaller* link_of(lws* wsi) {
  if (auto* c = static_cast<WebCaller*>(lws_get_opaque_user_data(wsi))) return c;
  auto* g = static_cast<WebGate*>(lws_context_user(lws_get_context(wsi)));
  if (!g) return nullptr;
  const auto it = g->links.find(lws_get_socket_fd(wsi));
  if (it == g->links.end() || it->second->wsi) return nullptr;
  it->second->wsi = wsi;
  lws_set_opaque_user_data(wsi, it->second.get());
  return it->second.get();
}

int callback(lws* wsi, lws_callback_reasons reason, void*, void* in, size_t len) {
  WebCaller* c = wsi ? link_of(wsi) : nullptr;
  switch (reason) {
    case LWS_CALLBACK_HTTP:
      return c ? http_request(*c, static_cast<const char*>(in)) : -1;
    case LWS_CALLBACK_HTTP_WRITEABLE:
      return c ? http_writable(*c) : -1;
    case LWS_CALLBACK_FILTER_PROTOCOL_CONNECTION:
      // Only /ws takes callers, and only from an address that may have one more.
      if (!c || header(wsi, WSI_TOKEN_GET_URI) != "/ws") return 1;
      if (!c->gate->hooks.origin(c->peer, header(wsi, WSI_TOKEN_ORIGIN))) return 1;
      return request_from(*c, wsi) ? 0 : 1;
    case LWS_CALLBACK_ESTABLISHED:
      if (!c) return -1;
      c->websocket = true;
      c->gate->hooks.caller_in(c);
      return 0;
    case LWS_CALLBACK_RECEIVE:
      if (c && c->websocket && !c->closing)
        c->gate->hooks.caller_bytes(c, std::string_view(static_cast<const char*>(in), len));
      return 0;
    case LWS_CALLBACK_SERVER_WRITEABLE:
      return c ? caller_writable(*c) : -1;
    case LWS_CALLBACK_WSI_DESTROY: {
      if (!c) return 0;
      lws_set_opaque_user_data(wsi, nullptr);
      WebGate& g = *c->gate;
      if (c->websocket) g.hooks.caller_gone(c);
      g.hooks.ended(c->peer);
      g.links.erase(c->fd);
      return 0;
    }
    default:
      return lws_callback_http_dummy(wsi, reason, nullptr, in, len);
  }
}

// With no sub-protocol a WebSocket takes the first; "binary" is the name terminals ask for.
const lws_protocols kProtocols[] = {
    {"http", callback, 0, 0, 0, nullptr, 0},
    {"binary", callback, 0, 0, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

WebGate* gate_open(const std::string& files, WebHooks hooks, std::string& error) {
  auto g = std::make_unique<WebGate>();
  for (const Page& page : kPages)
    if (!read_whole(files + "/" + page.file, g->files[page.path], error)) return nullptr;
  g->hooks = std::move(hooks);
  // lws's own lines are not the run log's; its errors on a caller's connection are the caller's.
  lws_set_log_level(0, nullptr);
  lws_context_creation_info info{};
  info.port = CONTEXT_PORT_NO_LISTEN_SERVER;
  info.protocols = kProtocols;
  info.vhost_name = "web";
  info.timeout_secs = kHeaderSeconds;
  info.keepalive_timeout = kKeepAliveSeconds;
  info.user = g.get();
  g->context = lws_create_context(&info);
  if (!g->context) {
    error = "cannot start the web page (libwebsockets refused)";
    return nullptr;
  }
  g->vhost = lws_get_vhost_by_name(g->context, "web");
  if (!g->vhost) {
    lws_context_destroy(g->context);
    error = "cannot start the web page (no vhost)";
    return nullptr;
  }
  return g.release();
}

void gate_close(WebGate* g) {
  if (!g) return;
  lws_context_destroy(g->context);
  delete g;
}

void gate_adopt(WebGate* g, int fd, const Address& tcp, const Address& peer,
                std::string_view read) {
  auto c = std::make_unique<WebCaller>();
  c->gate = g;
  c->fd = fd;
  c->tcp = tcp;
  c->peer = peer;
  WebCaller* raw = c.get();
  g->links[fd] = std::move(c);
  lws* wsi = lws_adopt_socket_vhost_readbuf(g->vhost, fd, read.data(), read.size());
  const auto it = g->links.find(fd);
  // Served at once, the connection may have ended already, its link with it.
  if (it == g->links.end() || it->second.get() != raw) return;
  if (!wsi) {
    // lws has closed it.
    g->hooks.ended(peer);
    g->links.erase(it);
    return;
  }
  raw->wsi = wsi;
  if (!lws_get_opaque_user_data(wsi)) lws_set_opaque_user_data(wsi, raw);
}

void gate_poll_fds(WebGate* g, std::vector<pollfd>& fds) {
  for (const auto& [fd, c] : g->links) {
    short events = c->held ? 0 : POLLIN;
    if (c->want_write || c->closing || (c->wsi && lws_partial_buffered(c->wsi))) events |= POLLOUT;
    fds.push_back({fd, events, 0});
  }
}

void gate_service(WebGate* g) {
  // lws looks at its own descriptors without waiting and serves whatever is ready, its
  // time-outs included.
  lws_service(g->context, -1);
}

int gate_wait_ms(WebGate* g) {
  if (lws_service_adjust_timeout(g->context, 1, 0) == 0) return 0;
  for (const auto& [fd, c] : g->links)
    if (!c->websocket) return kHttpTimerMs;
  return -1;
}

size_t gate_connections(const WebGate* g) {
  return g->links.size();
}

void caller_send(WebCaller* c, std::string_view bytes) {
  if (c->closing || bytes.empty()) return;
  c->out.append(bytes);
  want_write(*c);
}

size_t caller_queued(const WebCaller* c) {
  return c->out.size();
}

void caller_hold(WebCaller* c, bool held) {
  if (c->held == held || !c->wsi) return;
  c->held = held;
  lws_rx_flow_control(c->wsi, held ? 0 : 1);
}

void caller_close(WebCaller* c) {
  if (c->closing) return;
  c->closing = true;
  want_write(*c);
}

const Address& caller_peer(const WebCaller* c) {
  return c->peer;
}

const WebGateApi kApi = {gate_open,     gate_close,   gate_adopt,       gate_poll_fds,
                         gate_service,  gate_wait_ms, gate_connections, caller_send,
                         caller_queued, caller_hold,  caller_close,     caller_peer};

}  // namespace

extern "C" const WebGateApi* zidivozo_web_gate_api() {
  return &kApi;
}

}  // namespace server
