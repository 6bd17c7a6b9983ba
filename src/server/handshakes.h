// The connections of the server's listeners until their callers are in: the PROXY header from a
// listed proxy, the rlogin handshake or a telnet caller's name, within 1 KiB and their time; a
// refusal said at once, or later for an address that keeps being refused.
#pragma once
#include "server/server_state.h"

namespace server {

// Takes every connection waiting on the listener, while handshakes in flight have room.
void accept_on(Server& s, const Listener& listener);
// Reads what the caller sent and takes the next step: a node, a refusal, or waiting for more.
void connection_readable(Server& s, Connection& c);
// The name question, and the caller's bytes (in c.in) taken as its answer: a node, the question
// again, or a refusal.
void ask_name(const Server& s, Connection& c, const std::string& before);
void name_bytes(Server& s, Connection& c);
// Its time has come: a refusal is said, a handshake that took too long is closed.
void connection_due(Server& s, Connection& c);

}  // namespace server
