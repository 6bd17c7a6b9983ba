// Who may be heard, decided here for every kind of listener: how many handshakes may be in
// flight, how many connections one address may hold, and how long a refused address waits for
// its next refusal.
#pragma once
#include <string>

#include "server/server_state.h"

namespace server {

// One more connection may be taken in on a listener of this kind now.
bool handshake_room(const Server& s, const ListenerKind& kind);
// The address holds fewer connections than per_address; otherwise the connection is closed
// unheard and the log says so of `who` (the address, and how it came).
bool address_room(const Server& s, const Address& a, const std::string& who);
// A caller without a board (a telnet connection, a web page's WebSocket) from the connection's
// address is one more than it holds already, in their handshakes and nodes, and fewer than
// anonymous_per_address; otherwise the log says so. A web page's own requests are no callers.
bool anonymous_room(const Server& s, const Connection& c);
// A node may be given to a caller without a board: they hold fewer than anonymous_nodes.
bool anonymous_node_room(const Server& s);
// The caller is refused: the line said at once, or later for an address that keeps being
// refused. It waits in the poll with nothing read from it, so a burst of attempts costs the
// server no more than one.
void refuse(Server& s, Connection& c, const std::string& line, const std::string& why);

}  // namespace server
