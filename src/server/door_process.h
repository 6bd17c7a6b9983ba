// The door run the server starts for a caller: the door's own binary, in the node's folder, with
// the caller's socket as descriptor 3 and its wire named (fd:3, with ,telnet or ,rlogin and ,utf8
// as the caller needs), its screen served on the node's console socket and its events in the
// server's run log. It runs in a session of its own, so that only the server's signals reach it.
#pragma once
#include <sys/types.h>

#include <string>

#include "server/node_files.h"

namespace server {

struct DoorCommand {
  std::string binary;  // the door's own binary
  std::string folder;  // the node's
  std::string log;     // the run log shared with the server; empty: none
};

// The wire the door is told for its caller.
std::string door_wire_name(const NodeCaller& c);
// Starts the door; -1 with the reason, also when the door's program could not be run (gone with
// its package, say). The socket stays the server's too, to close.
pid_t door_start(const DoorCommand& command, const NodeCaller& c, int socket_fd,
                 std::string& error);
// "exit code 0 (a normal end)", "killed by SIGKILL", from a wait status.
std::string door_end_text(int status);

}  // namespace server
