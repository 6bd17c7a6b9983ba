// Who may be heard, decided here for every kind of listener: how many handshakes may be in
// flight, how many connections one address may hold, and how long a refused address waits for
// its next refusal.
#pragma once
#include <string>

#include "server/server_state.h"

namespace server {

// One more connection may be taken in on a listener of this kind now.
bool handshake_room(const Server& s, const ListenerKind& kind);
// The address holds fewer connections than it may; otherwise the connection is closed unheard
// and the log says so of `who` (the address, and how it came).
bool address_room(const Server& s, const Address& a, const std::string& who);
int connections_from(const Server& s, const Address& a);
void count_in(Server& s, Connection& c);
void count_out(Server& s, const Address& a);
// The caller is refused: the line said at once, or later for an address that keeps being
// refused. It waits in the poll with nothing read from it, so a burst of attempts costs the
// server no more than one.
void refuse(Server& s, Connection& c, const std::string& line, const std::string& why);

}  // namespace server
