// The server's nodes: each admitted caller gets the first free one, its files and a door on the
// caller's socket; a door that ends in any way frees its node. Doors a server before this one
// started keep their nodes until they end.
#pragma once
#include <string>

#include "server/server_state.h"

namespace server {

// The caller is in: a node and its door, or the line that all nodes are busy.
void give_node(Server& s, Connection& c, const std::string& name, const Board* board);
void node_freed(Server& s, Node& node, const std::string& how);
// The children that ended, waited for and their nodes freed.
void children_ended(Server& s);
int doors_running(const Server& s);
void signal_doors(Server& s, int sig);
void adopt_running_doors(Server& s);

}  // namespace server
