// The door server's commands, handed over by the door's binary before any PC is built:
//
//   zidivozo --serve SERVER.CONF   run the server (in the foreground, as a service runs)
//   zidivozo --who SERVER.CONF     list its nodes: node, caller, board, address, since
#pragma once

namespace server {

// Whether the command line asks for one of them; then code is its exit code.
bool server_asked(int argc, char** argv, int& code);

}  // namespace server
