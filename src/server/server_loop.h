// The door server's loop: one poll over its listeners, the connections whose handshake is in
// flight, the doors' ends and the signals, asleep when nothing happens.
//
// A connection gives its handshake (rlogin: the four strings; telnet: a name asked for) within
// 1 KiB and 5 seconds (a minute for a name typed by hand), or is closed without taking a node.
// An admitted caller gets the first free node and the door starts there with the caller's
// socket; a door that ends in any way frees its node. SIGHUP reads the board list again for new
// callers; SIGTERM or SIGINT ends every door as a SIGTERM ends a door and then the server.
#pragma once
#include <string>

#include "server/server_config.h"

namespace server {

// Runs the server until it is told to end; the exit code (0 after SIGTERM, 1 when it could not
// start, with the reason said).
int server_run(const ServerConfig& config);

}  // namespace server
