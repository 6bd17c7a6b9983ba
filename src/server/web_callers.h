// The web page's callers in the server: the gate's hooks (a WebSocket caller asked its name,
// given a node, gone), and each node's bridge between the door's socket pair and the browser.
#pragma once
#include <poll.h>

#include <string>
#include <vector>

#include "server/server_state.h"

namespace server {

WebHooks web_hooks(Server& s);
// The web page's files: beside the binary in a build folder, in share/ of an installed one.
std::string web_files(const std::string& binary);
// The bridges' descriptors for the poll, and their turn after it.
void bridges_poll_fds(Server& s, std::vector<pollfd>& fds, std::vector<Bridge*>& polled);
void bridge_ready(Server& s, Bridge& b, short revents);

}  // namespace server
