// The web page's callers in the server: the web module loaded and its page opened, the page's
// hooks (a request credited to the caller a listed proxy names, a WebSocket caller asked its
// name, its bytes, gone), and the bridges' bytes both ways.
#pragma once
#include <poll.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/listener_kind.h"
#include "server/web_page.h"

namespace server {

struct Server;
struct Connection;

// The module loaded and the page opened over the page's files, for callers of that kind; false
// with the reason.
bool web_callers_open(Server& s, const ListenerKind& kind, std::string& error);
void web_callers_close(WebCallers& w);

// The page's and the bridges' descriptors for the poll, and their turn after it.
void web_poll_fds(Server& s, std::vector<pollfd>& fds, std::vector<Bridge*>& polled);
void web_ready(Server& s, const pollfd* fds, const std::vector<Bridge*>& polled);
// How long the poll may sleep for the page's sake (-1: as long as it likes).
int web_wait_ms(const WebCallers& w);

}  // namespace server
